#include "logs/SignInChart.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>

namespace {

QDateTime Midnight(QDate day) { return QDateTime(day, QTime(0, 0)); }

}  // namespace

TSignInChart::TSignInChart(QWidget* parent)
    : QChartView(parent), series(new QLineSeries), axisX(new QDateTimeAxis), axisY(new QValueAxis) {
    setObjectName("chtSignIns");
    setRenderHint(QPainter::Antialiasing);
    series->setName(QStringLiteral("每日签到人次"));
    series->setPointsVisible(true);
    auto* chart = new QChart;
    chart->addSeries(series);
    axisX->setFormat("MM-dd");
    axisY->setLabelFormat("%d");
    axisY->setTickType(QValueAxis::TicksDynamic);
    axisY->setTickAnchor(0);
    axisY->setMin(0);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    chart->legend()->hide();
    setChart(chart);
}

void TSignInChart::Show(const QMap<int, int>& countsByDaysAgo, int days, QDate today) {
    // A window of years would be thousands of empty days: such a chart begins at
    // the oldest sign-in instead.
    const int oldest = countsByDaysAgo.isEmpty() ? 0 : countsByDaysAgo.lastKey();
    const int drawn = std::max(std::min(days, kMostDaysDrawn), oldest + 1);
    QList<QPointF> points;
    int most = 0;
    for (int ago = drawn - 1; ago >= 0; --ago) {
        const int count = countsByDaysAgo.value(ago);
        most = std::max(most, count);
        points << QPointF(Midnight(today.addDays(-ago)).toMSecsSinceEpoch(), count);
    }
    series->replace(points);
    // Half a day either side, so a one-day window still has a range.
    axisX->setRange(Midnight(today.addDays(1 - drawn)).addSecs(-12 * 3600), Midnight(today).addSecs(12 * 3600));
    axisX->setTickCount(std::clamp(drawn, 2, 8));
    // Whole-number ticks: a count of sign-ins has no fractions.
    const int step = std::max(1, (most + 4) / 5);
    axisY->setTickInterval(step);
    axisY->setRange(0, std::max(step, (most + step - 1) / step * step));
    chart()->setTitle(QStringLiteral("近%1天每日签到人次").arg(days));
}

void TSignInChart::ShowUnavailable(const QString& why) {
    series->clear();
    chart()->setTitle(why);
}
