#pragma once
// The SMS gateway client library (libwinsms), loaded by name when first used and
// never linked: the desk runs without it and says so only when a message is sent.
// Its strings are GBK; each call runs off the UI thread while the window repaints.
#include <QLibrary>
#include <QString>

#include <optional>

class ISmsGateway {
public:
    virtual ~ISmsGateway() = default;
    // The gateway's reply to one batch of comma-separated numbers; sendTime
    // "yyyy-MM-dd HH:mm" or empty for at once. Nothing, with `error` set, when the
    // library cannot be used.
    virtual std::optional<QString> Sendsms(const QString& account, const QString& password, const QString& mobiles,
                                           const QString& message, const QString& sendTime, QString& error) = 0;
    // The account's balance as the gateway gives it (a decimal amount); nothing, with
    // `error` set to the reply or the reason, when the reply is no plain amount.
    virtual std::optional<QString> Remoney(const QString& account, const QString& password, QString& error) = 0;
};

class TWinSmsLibrary : public ISmsGateway {
public:
    // `name` as QLibrary takes it; looked for beside the program first.
    explicit TWinSmsLibrary(QString name = QStringLiteral("winsms"));

    std::optional<QString> Sendsms(const QString& account, const QString& password, const QString& mobiles,
                                   const QString& message, const QString& sendTime, QString& error) override;
    std::optional<QString> Remoney(const QString& account, const QString& password, QString& error) override;

private:
    using SendsmsFn = const char* (*)(const char*, const char*, const char*, const char*, const char*, const char*);
    using RemoneyFn = const char* (*)(const char*, const char*);

    QString name_;
    QLibrary library_;
    SendsmsFn sendsms_ = nullptr;
    RemoneyFn remoney_ = nullptr;
    bool Load(QString& error);
};

// The gateway the desk sends through: the library beside the program.
ISmsGateway& ProgramSmsGateway();
