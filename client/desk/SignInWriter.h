#pragma once
// Writing one sign-in: the server counts the serial number and writes the row in
// one transaction, so desks of a branch never hand out the same number.
#include <QString>
#include <QStringList>
#include <functional>

class TDBAccessor;
class TOperator;

struct SignInRequest {
    QString cardId;
    QString branch;
    int meeting = 0;        // position of the current meeting
    int meetingCount = 0;   // meetings in the list
    int points = 0;         // the card level's points per sign-in
    int nextMeetingAt = 0;  // the serial number that starts the next meeting
    QStringList readsAfter;  // selects the desk makes next, read in the same call (see TDBAccessor::SignIn)
};

struct SignInOutcome {
    bool written = false;
    int serial = 0;
    int meeting = 0;  // where it was written: the next meeting when the serial reached the rule
};

// onCountFailed is told when the count could not be read (the sign-in is then number 1).
SignInOutcome WriteSignIn(TDBAccessor& dba, const SignInRequest& request, const std::function<void()>& onCountFailed);

// Takes back one sign-in of the card, the latest of today, with one count and
// `points`, and writes the audit row of `op`, all in one batch.
bool UndoSignIn(TDBAccessor& dba, const TOperator& op, const QString& cardId, int points);

