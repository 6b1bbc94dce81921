#pragma once
// Numbers checked and gathered into comma-separated batches of at most 100: a number
// is taken once per batch (the same number in a later batch goes again).
#include <QString>
#include <QStringList>

#include <optional>

// Eleven characters after trimming, starting 13, 14, 15, 17 or 18, then nine digits.
bool IsMobileNumber(const QString& number);

class TMobileBatcher {
public:
    static constexpr int kBatchSize = 100;

    // Takes the trimmed number when it passes the rule and is not yet in the batch;
    // the batch, joined, once it holds kBatchSize numbers.
    std::optional<QString> Add(const QString& number);
    // What is left after the last number, when anything is.
    std::optional<QString> Rest();

private:
    QStringList batch_;
};
