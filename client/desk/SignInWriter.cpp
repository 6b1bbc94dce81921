#include "desk/SignInWriter.h"

#include "data/AuditRow.h"
#include "data/ClientDataSet.h"
#include "data/DbAccessor.h"
#include "data/QuotedStr.h"

#include <optional>

namespace {

struct MeetingCount {
    int rows = 0;
    int highest = 0;  // 0 while the meeting has no row
};

QString TodaysRowsOf(const QString& branch, int meeting) {
    return " from SignLog where shopno=" + QuotedStr(branch) + " and MeetingId=" + QString::number(meeting) +
           " and DateDiff(dd,CreateTime,getdate())=0";
}

std::optional<MeetingCount> CountMeeting(TDBAccessor& dba, const QString& branch, int meeting) {
    TClientDataSet ds;
    if (!dba.ReadDataset(SerialCountStatement(branch, meeting), ds) || ds.IsEmpty()) return std::nullopt;
    ds.First();
    return MeetingCount{ds.FieldByName("num").AsInteger(), ds.FieldByName("maxnum").AsInteger()};
}

// Numbers run on from the rows of the meeting, but one may be held already: the
// number that opened the meeting, or one above a sign-in that was undone. A held
// number is stepped over, so no meeting ever shows one number twice.
std::optional<int> FreeNumber(TDBAccessor& dba, const QString& branch, int meeting, const MeetingCount& count,
                              int wanted) {
    if (wanted > count.highest) return wanted;
    if (wanted < count.highest) {
        QVariant held;
        if (!dba.ReadSimpleResult(
                "select count(*) as num" + TodaysRowsOf(branch, meeting) + " and number=" + QString::number(wanted),
                held))
            return std::nullopt;
        if (held.toInt() == 0) return wanted;
    }
    return count.highest + 1;
}

}  // namespace

QString SerialCountStatement(const QString& branch, int meeting) {
    return "select count(*) as num,max(number) as maxnum" + TodaysRowsOf(branch, meeting);
}

SignInOutcome WriteSignIn(TDBAccessor& dba, const SignInRequest& r, const std::function<void()>& onCountFailed) {
    SignInOutcome outcome;
    outcome.meeting = r.meeting;
    const bool serialised = dba.BeginTrans();
    std::optional<MeetingCount> count;
    if (serialised) count = CountMeeting(dba, r.branch, r.meeting);
    std::optional<int> serial;
    if (count) {
        serial = count->rows + 1;
        // The sign-in that reaches the number opens the next meeting and keeps its number; when
        // another desk opened it already, this one goes on there. Past the last meeting the desk stays.
        while (serial && *serial == r.nextMeetingAt && outcome.meeting + 1 < r.meetingCount) {
            ++outcome.meeting;
            count = CountMeeting(dba, r.branch, outcome.meeting);
            if (!count)
                serial.reset();
            else if (count->rows == 0)
                break;
            else
                serial = count->rows + 1;
        }
        if (serial) serial = FreeNumber(dba, r.branch, outcome.meeting, *count, *serial);
    }
    if (!serial) {
        // Never keep other desks waiting while the operator reads a message.
        if (serialised) dba.RollbackTrans();
        onCountFailed();
        outcome.meeting = r.meeting;
    }
    outcome.serial = serial.value_or(1);
    const QString card = QuotedStr(r.cardId);
    outcome.written = dba.ExecuteBatchSql(
        {"insert into SignLog(CardId,number,MeetingId,shopno,signway) values(" + card + "," +
             QString::number(outcome.serial) + "," + QString::number(outcome.meeting) + "," + QuotedStr(r.branch) +
             ",0) ",
         "update Employee set Num=Num+1,Point=Point+" + QString::number(r.points) + " where CardId=" + card + " "});
    if (serial) {
        if (outcome.written)
            outcome.written = dba.CommitTrans();
        else
            dba.RollbackTrans();
    }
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
