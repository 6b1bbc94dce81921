/*
 * Turns a terminal's web request into one sign-in attempt and a JSON answer. The terminal is found
 * by its bearer token, then come the rate limit, the body and the branch, and only a call that
 * passes them reaches attemptSignIn, run while the connection acts for that terminal. The status
 * it leaves becomes an outcome name that goes into both the audit row and the answer. The rate
 * limits live in the object across calls, while the database work of a call stays on one leased
 * connection.
 */
#include "core/CheckinApi.h"

#include "core/CheckinTerminals.h"
#include "core/Database.h"
#include "core/FirstRowValue.h"
#include "core/SignInWriter.h"
#include "core/Statement.h"
#include "sql/AsciiCase.h"
#include "sql/DateTime.h"

#include <nlohmann/json.hpp>

namespace quorvel::server {
namespace {

using nlohmann::json;

constexpr size_t kBodyCap = 4096;
constexpr size_t kLongestNumber = 50;  // as the card, mobile and card-face columns

WebReply jsonReply(int status, const json& body) {
    return WebReply::text(status, body.dump(), "application/json; charset=utf-8");
}

WebReply refused(int status, const std::string& why) { return jsonReply(status, {{"error", why}}); }

// The outcome's name, and what the desk shows for it.
std::pair<const char*, const char*> described(mw::SignInStatus status) {
    switch (status) {
    case mw::SIGNED_IN:
        return {"signed_in", "签到成功！"};
    case mw::NO_MEMBER:
        return {"no_member", "没有该会员信息，请核对会员卡！"};
    case mw::CARD_FROZEN:
        return {"card_frozen", "此会员卡已冻结，请解冻！"};
    case mw::FROZEN_FOR_IDLING:
        return {"frozen_for_idling", "对不起，次卡已冻结，请解冻！"};
    case mw::SIGNED_IN_TODAY:
        return {"signed_in_today", "已经签到，不要重复签到！"};
    default:
        return {"failed", "签到失败，请重新刷卡签到！"};  // a failed statement: nothing of it stayed
    }
}

// The scheme matches in any case and the rest is the token as sent: "bearer abc" gives abc, while
// "Bearer " with nothing after it gives nullopt.
std::optional<std::string> bearerToken(const std::string& header) {
    constexpr std::string_view kScheme = "Bearer ";
    if (header.size() <= kScheme.size() || !sql::equalsIgnoreCase(header.substr(0, kScheme.size()), kScheme))
        return std::nullopt;
    return header.substr(kScheme.size());
}

// A missing key and a value that is not a string both give an empty text, so a card sent as the
// number 123 is later refused with 400.
std::string textOf(const json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Where a desk opened at the day's start would be now: each meeting whose end has
// passed (by time of day) gives way to the next, and the last one stays.
std::pair<int, int> currentMeeting(Connection& c) {
    std::vector<std::optional<sql::DateTime>> ends;
    Statement rows(c, "SELECT EndTime FROM Meeting ORDER BY ID");
    while (rows.step()) ends.push_back(rows.isNull(0) ? std::nullopt : sql::parseDateTime(rows.text(0)));
    const sql::DateTime now = sql::currentLocalDateTime();
    const auto timeOfDay = [](const sql::DateTime& t) { return std::tuple(t.hour, t.minute, t.second, t.millisecond); };
    int position = 0;
    // With ends at 10:00, 12:00 and 18:00, a call at 13:00 gets position 2, and so does one at
    // 19:00. An end that is null or does not parse stops the walk at its meeting; an empty table
    // gives position 0 of 0.
    while (position + 1 < int(ends.size()) && ends[size_t(position)] &&
           timeOfDay(*ends[size_t(position)]) < timeOfDay(now))
        ++position;
    return {position, int(ends.size())};
}

int64_t memberInteger(const mw::Dataset& member, const char* column) {
    const mw::Value* v = firstRowValue(member, column);
    return v && v->kind_case() == mw::Value::kInteger ? v->integer() : 0;
}

std::string memberText(const mw::Dataset& member, const char* column) {
    const mw::Value* v = firstRowValue(member, column);
    return v && v->kind_case() == mw::Value::kText ? v->text() : std::string();
}

// Refused calls are written too, before their texts have passed any length check, so card and
// branch are cut here.
void audit(Connection& c, int64_t terminal, const WebRequest& request, const std::string& card,
           const std::string& branch, const std::string& outcome) {
    Statement row(c, "INSERT INTO qv_checkin(TerminalId,Address,Card,Branch,Outcome) VALUES(?1,?2,?3,?4,?5)");
    row.bindInt(1, terminal);
    row.bindText(2, request.clientAddress);
    row.bindText(3, card.substr(0, kLongestNumber));
    row.bindText(4, branch.substr(0, 8));
    row.bindText(5, outcome);
    row.step();
}

}  // namespace

CheckinApi::CheckinApi(Database& db, CheckinSettings settings)
    : db_(db),
      settings_(settings),
      perTerminal_(settings.callsPerSecond, settings.burst),
      refusedPerAddress_(settings.callsPerSecond, settings.burst) {}

WebRoute CheckinApi::route() {
    // The handler captures this, so the object must outlive the route.
    return {"/api/checkin", [this](const WebRequest& request) { return answer(request); }, kBodyCap};
}

WebReply CheckinApi::answer(const WebRequest& request) {
    if (!request.path.empty()) return WebReply(404);
    Lease lease(db_);
    Connection& c = *lease;
    // Parsing does not throw: malformed JSON gives a value that is no object, which leaves both
    // texts empty and ends in the 400 below, after the token check.
    const json body = json::parse(request.body, nullptr, false);
    const std::string card = body.is_object() ? textOf(body, "card") : std::string();
    const std::string branch = body.is_object() ? textOf(body, "branch") : std::string();

    const auto token = bearerToken(request.authorization);
    const auto terminal = token ? checkinTerminalByToken(c, *token) : std::nullopt;
    if (!terminal || terminal->revoked) {
        // Only refused tokens draw on the address's allowance, so they use up none of a valid
        // terminal's. Past the limit the call returns before the audit and adds no row.
        if (!refusedPerAddress_.take(request.clientAddress)) return refused(429, "too many calls");
        // Terminal 0 stands for no accepted terminal, a revoked one included.
        audit(c, 0, request, card, branch, "bad_token");
        return refused(401, "unknown or revoked terminal token");
    }
    if (!perTerminal_.take(std::to_string(terminal->id))) return refused(429, "too many calls");
    if (card.empty() || card.size() > kLongestNumber || branch.empty()) {
        audit(c, terminal->id, request, card, branch, "bad_request");
        return refused(400, "the body is JSON with \"card\" (1 to 50 characters) and \"branch\"");
    }
    if (branch != terminal->branch) {
        audit(c, terminal->id, request, card, branch, "other_branch");
        return refused(403, "this terminal signs members in at branch " + terminal->branch + " only");
    }

    const Caller caller{"terminal-" + std::to_string(terminal->id), terminal->name, "terminal"};
    mw::SignInRequest attempt;
    attempt.set_card(card);
    attempt.set_branch(branch);
    // The position counts from 0; the answer below adds 1, so the first meeting is shown as 1.
    const auto [meeting, meetings] = currentMeeting(c);
    attempt.set_meeting(meeting);
    attempt.set_meeting_count(meetings);
    attempt.set_lock_days(settings_.lockDays);
    attempt.set_next_meeting_at(settings_.nextMeetingAt);
    mw::SignInReply reply;
    c.actFor(&caller);
    try {
        attemptSignIn(c, attempt, reply);
    } catch (const CallError&) {
        // Turning the error into a status lets the call go on to clear the caller and write its
        // audit row; it is answered as failed.
        reply.set_status(mw::WRITE_FAILED);  // nothing of the attempt stayed
    }
    // The connection keeps a bare pointer to the local caller, so it must be cleared before that
    // goes out of scope. The audit row below is written with no caller set.
    c.actFor(nullptr);

    const auto [outcome, message] = described(reply.status());
    audit(c, terminal->id, request, card, branch, outcome);
    json answer{{"outcome", outcome}, {"message", message}};
    if (reply.member().rows_size() > 0) {
        answer["card"] = memberText(reply.member(), "CardId");
        answer["name"] = memberText(reply.member(), "Name");
        const bool signedIn = reply.status() == mw::SIGNED_IN;
        // Signed in with Point 120 and getpoint 5, the answer says 125; with any other outcome it
        // says 120.
        answer["points"] =
            memberInteger(reply.member(), "Point") + (signedIn ? memberInteger(reply.member(), "getpoint") : 0);
        if (signedIn) {
            answer["serial"] = reply.serial();
            answer["meeting"] = reply.meeting() + 1;
        }
    }
    // A refusal by the sign-in rules, such as card_frozen, is still a 200, and the terminal tells
    // it by the outcome. The string_view makes this compare the text, not two pointers.
    const bool failed = std::string_view(outcome) == "failed";
    return jsonReply(failed ? 500 : 200, answer);
}

}  // namespace quorvel::server
