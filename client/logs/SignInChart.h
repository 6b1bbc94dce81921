#pragma once
// Sign-ins per day over the summary's day window, today last; days without a
// sign-in are drawn at 0.
#include <QChartView>
#include <QDate>
#include <QMap>

class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

class TSignInChart : public QChartView {
    Q_OBJECT
public:
    explicit TSignInChart(QWidget* parent = nullptr);

    // Days longer ago than this are drawn only back to the oldest day with a sign-in.
    static constexpr int kMostDaysDrawn = 366;

    // countsByDaysAgo: sign-ins per day, keyed by days before today (0 is today).
    void Show(const QMap<int, int>& countsByDaysAgo, int days, QDate today);
    // No data to draw: the chart says why.
    void ShowUnavailable(const QString& why);

    QLineSeries* series;

private:
    QDateTimeAxis* axisX;
    QValueAxis* axisY;
};
