#include "desk/SignInWriter.h"

#include "app/AuditRow.h"
#include "data/ClientDataSet.h"
#include "data/DbAccessor.h"
#include "data/QuotedStr.h"

#include <optional>

namespace {

struct MeetingCount {
    int rows = 0;
    int next = 1;  // the number the next sign-in of the meeting gets
};

// Today's rows of the branch in the meeting and the next free number. The number
// that opened a meeting sits above the others, so counting on from the rows
// steps over it when it comes round.
std::optional<MeetingCount> CountMeeting(TDBAccessor& dba, const QString& branch, int meeting) {
    TClientDataSet ds;
    if (!dba.ReadDataset(SerialCountStatement(branch, meeting), ds) || ds.IsEmpty()) return std::nullopt;
    ds.First();
    MeetingCount count;
    count.rows = ds.FieldByName("num").AsInteger();
    const int highest = ds.FieldByName("maxnum").AsInteger();
    count.next = count.rows + 1 == highest ? highest + 1 : count.rows + 1;
    return count;
}

}  // namespace

QString SerialCountStatement(const QString& branch, int meeting) {
    return "select count(*) as num,max(number) as maxnum from SignLog where shopno=" + QuotedStr(branch) +
           " and MeetingId=" + QString::number(meeting) + " and DateDiff(dd,CreateTime,getdate())=0";
}

SignInOutcome WriteSignIn(TDBAccessor& dba, const SignInRequest& r, const std::function<void()>& onCountFailed) {
    SignInOutcome outcome;
    outcome.meeting = r.meeting;
    const bool serialised = dba.BeginTrans();
    std::optional<MeetingCount> count;
    if (serialised) count = CountMeeting(dba, r.branch, r.meeting);
    if (!count) {
        // Never keep other desks waiting while the operator reads a message.
        if (serialised) dba.RollbackTrans();
        onCountFailed();
    }
    outcome.serial = count ? count->next : 1;
    // The sign-in that reaches the number opens the next meeting and keeps its number; when another
    // desk opened it already, this one follows on there. Past the last meeting the desk stays.
    while (count && outcome.serial == r.nextMeetingAt && outcome.meeting + 1 < r.meetingCount) {
        ++outcome.meeting;
        const auto there = CountMeeting(dba, r.branch, outcome.meeting);
        if (!there || there->rows == 0) break;
        outcome.serial = there->next;
    }
    const QString card = QuotedStr(r.cardId);
    outcome.written = dba.ExecuteBatchSql(
        {"insert into SignLog(CardId,number,MeetingId,shopno,signway) values(" + card + "," + QString::number(outcome.serial) +
             "," + QString::number(outcome.meeting) + "," + QuotedStr(r.branch) + ",0) ",
         "update Employee set Num=Num+1,Point=Point+" + QString::number(r.points) + " where CardId=" + card + " "});
    if (count) {
        if (outcome.written) outcome.written = dba.CommitTrans();
        else dba.RollbackTrans();
    }
    return outcome;
}

bool UndoSignIn(TDBAccessor& dba, const QString& cardId, int points) {
    const QString card = QuotedStr(cardId);
    // The latest of today only, so the count always matches the rows.
    return dba.ExecuteBatchSql(
        {"update employee set num=num-1,point=point-" + QString::number(points) + " where cardid=" + card + " ",
         "delete from SignLog where Id=(select max(Id) from SignLog where CardId=" + card +
             " and datediff(dd,SignLog.CreateTime,getdate())=0)",
         AuditRowStatement(QStringLiteral("签到界面"), 2,
                           QStringLiteral("撤销签到卡号:") + cardId + QStringLiteral(",撤销积分:") + QString::number(points))});
}
