#include "desk/SignInWriter.h"

#include "data/AuditRow.h"
#include "data/DbAccessor.h"
#include "data/QuotedStr.h"

#include "middleware.pb.h"

SignInOutcome WriteSignIn(TDBAccessor& dba, const SignInRequest& r, const std::function<void()>& onCountFailed) {
    quorvel::mw::SignInRequest request;
    request.set_card_id(r.cardId.toStdString());
    request.set_branch(r.branch.toStdString());
    request.set_meeting(r.meeting);
    request.set_meeting_count(r.meetingCount);
    request.set_points(r.points);
    request.set_next_meeting_at(r.nextMeetingAt);
    quorvel::mw::SignInReply reply;
    SignInOutcome outcome;
    outcome.written = dba.SignIn(request, reply, r.readsAfter);
    // A call that never reached the server counted nothing either.
    if (!reply.counted()) onCountFailed();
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
