#pragma once
// What the sign-in desk says and plays: the announcement after a sign-in (sound,
// spoken template or birthday greeting), the outcome sounds, the prompt for
// members who stayed away, and the ticket's time stamp. Everything goes to
// CurrentDeskServices(); a service that is not installed is skipped.
#include <QDateTime>
#include <QString>

// The template with "{Name}", "{Mobile}" and "{Number}" replaced in that order,
// each everywhere and regardless of case, each in the text the one before made:
// a name holding "{Mobile}" gets the mobile number put in as well.
QString ApplyVoiceTemplate(const QString& tpl, const QString& name, const QString& mobile, const QString& number);

// Whether now lies less than a day, either side, from the birthday's
// anniversary, the years since birth being counted in years of 365.25 days
// (so it can fire on the day before, or miss the first hours of, the birthday
// itself). A member without a birthday (an invalid date) is never greeted.
bool BirthdayGreetingDue(const QDate& birthday, const QDateTime& now);

QString BirthdayGreeting(const QString& name);
QString IdlePrompt(const QString& name, qint64 idleDays);

// The announcement after a successful sign-in; the caller checks "PlaySound".
// The birthday greeting when it is due and "birthdayvoince" is on; otherwise
// "qdcg.wav" from programDir (with its trailing separator) when "VoiceWay" is 0,
// else the voice template spoken.
void PlayVoince(const QString& programDir, const QString& name, const QString& mobile, const QString& number,
                const QDate& birthday, const QDateTime& now);

// Plays programDir + fileName; the caller checks "PlaySound".
void PlayOutcomeSound(const QString& programDir, const QString& fileName);

// The caller checks "nosignvoince" and the idle bounds.
void SpeakIdlePrompt(const QString& name, qint64 idleDays);

// The ticket's "SignTime": "yyyy年MM月dd日HH时mm分".
QString TicketSignTime(const QDateTime& now);
