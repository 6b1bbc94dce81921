/*
 * Composes the desk's spoken texts and passes them, or a sound file, to the installed services.
 * PlayVoince makes one choice among greeting, sound and template from the settings in UGlobalvar
 * and the birthday test. The text builders and the date test depend on their arguments alone.
 */
#include "desk/VoicePrompts.h"

#include "app/UGlobalvar.h"
#include "platform/DeskServices.h"

#include <cstdlib>

namespace {

constexpr qint64 MsPerDay = 86'400'000;
// 365.25 times 86,400,000; being a whole number, it keeps the count of years in integer
// arithmetic.
constexpr qint64 MsPer365Point25Days = 31'557'600'000;

// Dates and times are plain wall-clock values here: reading both as UTC keeps
// daylight-saving shifts out of the millisecond arithmetic.
qint64 WallClockMs(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch(); }

void Say(const QString& text) {
    if (ISpeech* speech = CurrentDeskServices().speech) speech->Speak(text);
}

}  // namespace

QString ApplyVoiceTemplate(const QString& tpl, const QString& name, const QString& mobile, const QString& number) {
    QString text = tpl;
    text.replace(QLatin1String("{Name}"), name, Qt::CaseInsensitive);
    text.replace(QLatin1String("{Mobile}"), mobile, Qt::CaseInsensitive);
    text.replace(QLatin1String("{Number}"), number, Qt::CaseInsensitive);
    return text;
}

bool BirthdayGreetingDue(const QDate& birthday, const QDateTime& now) {
    if (!birthday.isValid()) return false;
    const qint64 nowMs = WallClockMs(now.date(), now.time());
    // The division drops the part year. For a birth on 1 March 2001, 05:00 on 1 March 2002 is 365
    // days and 5 hours later, short of 365.25 days, so years is 0; from 06:00 it is 1.
    const qint64 years = std::llabs(nowMs - WallClockMs(birthday, QTime(0, 0))) / MsPer365Point25Days;
    // addMonths cuts a 29 February back to the 28th in other years.
    const QDate anniversary = birthday.addMonths(int(12 * years));
    // The comparison is strict: a moment exactly 24 hours from the anniversary's midnight is not
    // due.
    return std::llabs(nowMs - WallClockMs(anniversary, QTime(0, 0))) < MsPerDay;
}

QString BirthdayGreeting(const QString& name) { return name + QStringLiteral("，今天是您的生日，祝您生日快乐"); }

QString IdlePrompt(const QString& name, qint64 idleDays) {
    return QStringLiteral("尊敬的") + name + QStringLiteral("您已连续超过") + QString::number(idleDays) +
           QStringLiteral("天未来，请加油");
}

void PlayVoince(const QString& programDir, const QString& name, const QString& mobile, const QString& number,
                const QDate& birthday, const QDateTime& now) {
    if (UGlobalvar::birthdayvoince && BirthdayGreetingDue(birthday, now))
        Say(BirthdayGreeting(name));
    else if (UGlobalvar::VoiceWay == 0)
        PlayOutcomeSound(programDir, QStringLiteral("qdcg.wav"));
    else
        Say(ApplyVoiceTemplate(UGlobalvar::VoiceTemplate, name, mobile, number));
}

void PlayOutcomeSound(const QString& programDir, const QString& fileName) {
    // The parts are joined as they are: "D:/app/" gives "D:/app/qdcg.wav", but "D:/app" would give
    // "D:/appqdcg.wav".
    if (ISound* sound = CurrentDeskServices().sound) sound->Play(programDir + fileName);
}

void SpeakIdlePrompt(const QString& name, qint64 idleDays) { Say(IdlePrompt(name, idleDays)); }

// Case matters in the format: MM is the month, mm the minutes and HH the 24-hour clock, so 5 March
// 2024, 09:07 becomes 2024年03月05日09时07分.
QString TicketSignTime(const QDateTime& now) { return now.toString(QStringLiteral("yyyy年MM月dd日HH时mm分")); }
