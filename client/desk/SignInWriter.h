#pragma once
// One sign-in attempt, card to outcome: the server looks the member up, checks the
// card (frozen, idle too long, signed in today) and writes the sign-in with its serial
// number in one transaction, so desks of a branch never both let one card in or hand
// out the same number.
#include "data/ClientDataSet.h"

#include <QString>
#include <QStringList>

class TDBAccessor;
class TOperator;

struct SignInRequest {
    QString card;  // as read or typed: the card, mobile or card-face number
    QString branch;
    int meeting = 0;         // position of the current meeting
    int meetingCount = 0;    // meetings in the list
    int lockDays = 0;        // a card idle longer than this is frozen, unless privileged
    int nextMeetingAt = 0;   // the serial number that starts the next meeting
    QStringList readsAfter;  // selects the desk makes next, read in the same call (see TDBAccessor::SignIn)
};

// What became of the attempt; the numbers are those of the server's statuses.
enum class SignInStatus {
    Unanswered = 0,  // the call failed: nothing is known
    SignedIn = 1,
    NoMember = 2,
    CardFrozen = 3,
    FrozenForIdling = 4,  // frozen by this attempt
    SignedInToday = 5,
    LookupFailed = 6,
    TodayUnread = 7,
    WriteFailed = 8,
};

struct SignInOutcome {
    SignInStatus status = SignInStatus::Unanswered;
    TClientDataSet member;      // the member found
    int idleDays = -1;          // whole days since the latest sign-in; -1 without one
    bool latestUnread = false;  // the idle check was left out: the latest sign-in could not be read
    bool counted = false;       // false: the count could not be read, and the sign-in was written as number 1
    int serial = 0;
    int meeting = 0;  // where it was written: the next meeting when the serial reached the rule
};

SignInOutcome AttemptSignIn(TDBAccessor& dba, const SignInRequest& request);

// Takes back one sign-in of the card, the latest of today, with one count and
// `points`, and writes the audit row of `op`, all in one batch.
bool UndoSignIn(TDBAccessor& dba, const TOperator& op, const QString& cardId, int points);

