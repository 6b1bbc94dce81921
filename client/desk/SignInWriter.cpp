/*
 * Translates a sign-in request into a middleware call and the reply into an outcome, and reverses
 * a sign-in with a batch of SQL statements. AttemptSignIn makes no checks of its own: the verdict
 * arrives as the reply's status. UndoSignIn takes its card and points from the caller, not from an
 * earlier outcome.
 */
#include "desk/SignInWriter.h"

#include "data/AuditRow.h"
#include "data/DbAccessor.h"
#include "data/QuotedStr.h"
#include "data/WireConvert.h"

#include "middleware.pb.h"

// AttemptSignIn casts the reply's status by number, so a protocol status beyond WriteFailed (8)
// stops the build until the enum here follows.
static_assert(static_cast<int>(SignInStatus::WriteFailed) == quorvel::mw::SignInStatus_MAX);

SignInOutcome AttemptSignIn(TDBAccessor& dba, const SignInRequest& r) {
    quorvel::mw::SignInRequest request;
    request.set_card(r.card.toStdString());
    request.set_branch(r.branch.toStdString());
    request.set_meeting(r.meeting);
    request.set_meeting_count(r.meetingCount);
    request.set_lock_days(r.lockDays);
    request.set_next_meeting_at(r.nextMeetingAt);
    quorvel::mw::SignInReply reply;
    dba.SignIn(request, reply, r.readsAfter);
    SignInOutcome outcome;
    // A failed call still tells which check failed, and what was found before it.
    outcome.status = static_cast<SignInStatus>(reply.status());
    if (reply.has_member()) DataSetFromWire(reply.member(), outcome.member);
    outcome.idleDays = reply.idle_days();
    outcome.latestUnread = reply.latest_unread();
    outcome.counted = reply.counted();
    // Without a count, the reply's serial and meeting are ignored: a request for meeting 2 then
    // yields serial 1 in meeting 2.
    outcome.serial = reply.counted() ? reply.serial() : 1;
    outcome.meeting = reply.counted() ? reply.meeting() : r.meeting;
    return outcome;
}

bool UndoSignIn(TDBAccessor& dba, const TOperator& op, const QString& cardId, int points) {
    const QString card = QuotedStr(cardId);
    // The latest of today only, so the count always matches the rows.
    return dba.ExecuteBatchSql(
        {"update employee set num=num-1,point=point-" + QString::number(points) + " where cardid=" + card + " ",
         "delete from SignLog where Id=(select max(Id) from SignLog where CardId=" + card +
             " and datediff(dd,SignLog.CreateTime,getdate())=0)",
         AuditRowStatement(
             op, QStringLiteral("签到界面"), 2,
             QStringLiteral("撤销签到卡号:") + cardId + QStringLiteral(",撤销积分:") + QString::number(points))});
}
