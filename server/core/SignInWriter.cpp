#include "core/SignInWriter.h"

#include "common/SignInStatements.h"
#include "common/SqlQuote.h"
#include "core/FirstRowValue.h"
#include "sql/DateArithmetic.h"

#include <cstdlib>

namespace quorvel::server {
namespace {

struct MeetingCount {
    int64_t rows = 0;
    int64_t highest = 0;  // 0 while the meeting has no row
};

// What the checks and the write need of the member found.
struct Member {
    std::string card;
    bool frozen = false;
    bool privileged = false;
    int64_t points = 0;  // the card level's points per sign-in
};

std::string todaysRowsOf(const std::string& branch, int meeting) {
    return " from SignLog where shopno=" + quoteLiteral(branch) + " and MeetingId=" + std::to_string(meeting) +
           " and DateDiff(dd,CreateTime,getdate())=0";
}

int64_t integerAt(const mw::Dataset& ds, int column) {
    if (ds.rows_size() == 0 || ds.rows(0).values_size() <= column) return 0;
    const mw::Value& v = ds.rows(0).values(column);
    return v.kind_case() == mw::Value::kInteger ? v.integer() : 0;  // NULL: no row yet
}

bool truthOf(const mw::Dataset& ds, const char* column) {
    const mw::Value* v = firstRowValue(ds, column);
    if (!v) return false;
    return v->kind_case() == mw::Value::kBoolean ? v->boolean() : v->kind_case() == mw::Value::kInteger && v->integer();
}

Member memberOf(const mw::Dataset& found) {
    Member m;
    if (const mw::Value* card = firstRowValue(found, "CardId")) m.card = card->text();
    m.frozen = truthOf(found, "IsLock");
    m.privileged = truthOf(found, "IsPrivilege");
    if (const mw::Value* points = firstRowValue(found, "getpoint");
        points && points->kind_case() == mw::Value::kInteger)
        m.points = points->integer();
    return m;
}

// Whole days between the latest sign-in and now, either way round; -1 without one.
int32_t idleDays(const mw::Dataset& latest) {
    const mw::Value* at = firstRowValue(latest, "CreateTime");
    if (!at || at->kind_case() != mw::Value::kDatetime) return -1;
    const auto from = sql::parseDateTime(at->datetime());
    if (!from) return -1;
    const sql::DateTime now = sql::currentLocalDateTime();
    const int64_t elapsedMs =
        sql::dateDiff(sql::DatePart::Second, *from, now) * 1000 + now.millisecond - from->millisecond;
    return static_cast<int32_t>(std::llabs(elapsedMs) / (24LL * 60 * 60 * 1000));
}

MeetingCount countMeeting(Connection& c, const std::string& branch, int meeting) {
    const mw::Dataset ds = c.queryFirstRow(serialCountStatement(branch, meeting));
    if (ds.rows_size() == 0) throw CallError(mw::SQL_FAILED, "the sign-in count returned no row");
    return {integerAt(ds, 0), integerAt(ds, 1)};
}

// Numbers run on from the rows of the meeting, but one may be held already: the
// number that opened the meeting, or one above a sign-in that was undone. A held
// number is stepped over, so no meeting ever shows one number twice.
int64_t freeNumber(Connection& c, const std::string& branch, int meeting, const MeetingCount& count, int64_t wanted) {
    if (wanted > count.highest) return wanted;
    if (wanted < count.highest) {
        const mw::Dataset held = c.queryFirstRow("select count(*) as num" + todaysRowsOf(branch, meeting) +
                                                 " and number=" + std::to_string(wanted));
        if (integerAt(held, 0) == 0) return wanted;
    }
    return count.highest + 1;
}

// The serial number of the sign-in and the meeting it lands in. The sign-in that
// reaches the number opens the next meeting and keeps its number; when another desk
// opened it already, this one goes on there. Past the last meeting the desk stays.
int64_t serialFor(Connection& c, const mw::SignInRequest& r, int& meeting) {
    MeetingCount count = countMeeting(c, r.branch(), meeting);
    int64_t serial = count.rows + 1;
    while (serial == r.next_meeting_at() && meeting + 1 < r.meeting_count()) {
        ++meeting;
        count = countMeeting(c, r.branch(), meeting);
        if (count.rows == 0) break;
        serial = count.rows + 1;
    }
    return freeNumber(c, r.branch(), meeting, count, serial);
}

void writeRow(Connection& c, const mw::SignInRequest& r, const Member& m, int64_t serial, int meeting) {
    const std::string card = quoteLiteral(m.card);
    c.execute("insert into SignLog(CardId,number,MeetingId,shopno,signway) values(" + card + "," +
              std::to_string(serial) + "," + std::to_string(meeting) + "," + quoteLiteral(r.branch()) + ",0) ");
    c.execute("update Employee set Num=Num+1,Point=Point+" + std::to_string(m.points) + " where CardId=" + card + " ");
}

// The count and the row, in the attempt's transaction.
void writeSignIn(Connection& c, const mw::SignInRequest& r, const Member& m, mw::SignInReply& reply) {
    int meeting = r.meeting();
    try {
        c.atomically([&] {
            const int64_t serial = serialFor(c, r, meeting);
            reply.set_counted(true);
            reply.set_serial(static_cast<int32_t>(serial));
            reply.set_meeting(meeting);
            writeRow(c, r, m, serial, meeting);
        });
        return;
    } catch (const CallError&) {
        if (reply.counted()) throw;  // the write itself failed: nothing of it stays
    }
    // Without a count the sign-in is still written, as number 1 of the desk's meeting:
    // a member at the door is never turned away for a count.
    reply.set_counted(false);
    reply.set_serial(1);
    reply.set_meeting(r.meeting());
    c.atomically([&] { writeRow(c, r, m, 1, r.meeting()); });
}

}  // namespace

std::string serialCountStatement(const std::string& branch, int meeting) {
    return "select count(*) as num,max(number) as maxnum" + todaysRowsOf(branch, meeting);
}

void attemptSignIn(Connection& c, const mw::SignInRequest& r, mw::SignInReply& reply) {
    c.atomically([&] {
        reply.set_status(mw::LOOKUP_FAILED);
        *reply.mutable_member() = c.queryFirstRow(memberLookupStatement(r.card()));
        if (reply.member().rows_size() == 0) return reply.set_status(mw::NO_MEMBER);
        const Member m = memberOf(reply.member());
        if (m.frozen) return reply.set_status(mw::CARD_FROZEN);

        reply.set_idle_days(-1);
        try {
            mw::Dataset latest;
            c.atomically([&] { latest = c.queryFirstRow(latestSignInStatement(m.card)); });
            reply.set_idle_days(idleDays(latest));
        } catch (const CallError&) {
            reply.set_latest_unread(true);  // the attempt goes on without the idle check
        }
        if (reply.idle_days() >= 0 && reply.idle_days() > r.lock_days() && !m.privileged) {
            // The freeze stands although the attempt is refused.
            reply.set_status(mw::FROZEN_FOR_IDLING);
            c.execute("update employee set IsLock=1 where CardId=" + quoteLiteral(m.card) + " ");
            return;
        }

        reply.set_status(mw::TODAY_UNREAD);
        if (integerAt(c.queryFirstRow(signedTodayStatement(m.card)), 0) > 0)
            return reply.set_status(mw::SIGNED_IN_TODAY);

        reply.set_status(mw::WRITE_FAILED);
        writeSignIn(c, r, m, reply);
        reply.set_status(mw::SIGNED_IN);
    });
}

}  // namespace quorvel::server
