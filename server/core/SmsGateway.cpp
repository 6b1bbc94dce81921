/*
 * Answers the gateway's two requests, a balance query and a send. Both pass the same gate: parse
 * the JSON, ask the throttle, verify the password, report the outcome to the throttle. A send is
 * then validated in full before anything is charged, and the spool file is written inside the
 * charge, so batch and balance stand or fall together. Refusals are thrown as Refusal from any
 * depth and become a reply in answer.
 */
#include "core/SmsGateway.h"

#include "core/SmsAmount.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>

namespace quorvel::server {
namespace {

using nlohmann::json;

// Thrown for a request the gateway refuses; caught into its reply.
struct Refusal {
    const char* code;
    std::string message;
};

// Text from the request that is not UTF-8 is echoed with replacement characters.
WebReply reply(const json& body, int status = 200) {
    return WebReply::text(status, body.dump(-1, ' ', false, json::error_handler_t::replace),
                          "application/json; charset=utf-8");
}

// Returns a reference into request, or to a static empty string for an absent optional field, so
// the JSON must outlive the result. A JSON null counts as absent.
const std::string& textField(const json& request, const char* name, bool required = true) {
    static const std::string empty;
    const auto found = request.find(name);
    if (found == request.end() || found->is_null()) {
        if (required) throw Refusal{"103", std::string("请求无效：缺少 ") + name};
        return empty;
    }
    if (!found->is_string()) throw Refusal{"103", std::string("请求无效：") + name + " 不是文本"};
    return found->get_ref<const std::string&>();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// 5 to 20 digits, perhaps after a '+'.
bool isMobile(std::string_view number) {
    // The '+' does not count towards the length.
    if (!number.empty() && number[0] == '+') number.remove_prefix(1);
    return number.size() >= 5 && number.size() <= 20 && std::all_of(number.begin(), number.end(), isDigit);
}

// "yyyy-MM-dd HH:mm" by its shape; the gateway keeps it as given.
bool isSendTime(std::string_view text) {
    // A '0' here stands for any digit and the rest must match exactly. Ranges are not checked, so
    // month 99 passes.
    static constexpr std::string_view shape = "0000-00-00 00:00";
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '0' ? !isDigit(text[i]) : text[i] != shape[i]) return false;
    return true;
}

// Builds the batch or throws a Refusal at the first fault; one bad number refuses all of them, so
// a batch is never accepted in part.
SmsBatch batchOf(const json& request) {
    SmsBatch batch;
    batch.account = textField(request, "account");
    batch.message = textField(request, "message");
    batch.sendTime = textField(request, "sendTime", false);
    if (batch.message.empty()) throw Refusal{"103", "请求无效：短信内容为空"};
    if (!batch.sendTime.empty() && !isSendTime(batch.sendTime))
        throw Refusal{"103", "请求无效：发送时间应为 yyyy-MM-dd HH:mm"};
    const auto mobiles = request.find("mobiles");
    if (mobiles == request.end() || !mobiles->is_array() || mobiles->empty())
        throw Refusal{"103", "请求无效：没有手机号码"};
    // Checked before the loop, so an oversized list is refused without looking at its entries.
    if (mobiles->size() > SmsGateway::kMostNumbers)
        throw Refusal{"103", "请求无效：一次最多 " + std::to_string(SmsGateway::kMostNumbers) + " 个号码"};
    for (const json& mobile : *mobiles) {
        // Only a text is echoed: anything else may be nested deeper than is worth printing.
        if (!mobile.is_string()) throw Refusal{"103", "请求无效：号码应为文本"};
        // The echo is cut to 24 bytes to keep the reply short; a character split by the cut is
        // replaced when reply dumps the text.
        if (!isMobile(mobile.get<std::string>()))
            throw Refusal{"103", "请求无效：号码 " + mobile.get<std::string>().substr(0, 24) + " 不是手机号码"};
        batch.mobiles.push_back(mobile.get<std::string>());
    }
    return batch;
}

}  // namespace

SmsGateway::SmsGateway(const std::filesystem::path& dataDir, SignOnThrottle::Now now)
    : accounts_(dataDir), spool_(dataDir), throttle_(std::move(now)) {}

WebRoute SmsGateway::route() {
    // The handler captures this, so the gateway must outlive the route and must not be moved.
    return WebRoute{"/sms/", [this](const WebRequest& request) { return answer(request); }, kBodyCap};
}

WebReply SmsGateway::answer(const WebRequest& request) {
    if (request.path != "send" && request.path != "balance") return WebReply(404);
    try {
        const json body = json::parse(request.body);
        if (!body.is_object()) throw Refusal{"103", "请求无效：不是 JSON 对象"};
        // These references point into body, which stays unchanged until the reply is made.
        const std::string& account = textField(body, "account");
        const std::string& password = textField(body, "password");
        // As at sign-on: a few wrong passwords, then each further try waits longer.
        if (const auto wait = throttle_.wait(account, request.clientAddress); wait.count() > 0)
            throw Refusal{"104", "密码错误次数过多，请 " + std::to_string(wait.count()) + " 秒后再试"};
        const auto balance = accounts_.balanceIf(account, password);
        if (!balance) {
            // Whether the name exists decides only if the account's own count grows; the address
            // is counted either way. The reply is the same for an unknown name and a wrong
            // password.
            throttle_.failed(account, accounts_.exists(account), request.clientAddress);
            throw Refusal{"101", "账号或密码错误"};
        }
        throttle_.succeeded(account);
        if (request.path == "balance") return reply({{"code", "000"}, {"balance", formatFen(*balance)}});

        const SmsBatch batch = batchOf(body);
        // Three numbers cost 3 * 10 = 30 fen, shown as "0.30". A number listed twice is paid for
        // twice.
        const int64_t price = static_cast<int64_t>(batch.mobiles.size()) * kFenPerMessage;
        // Declared outside the try so that the handler can tell whether a file was kept before the
        // failure.
        std::string kept;
        SmsAccounts::Charge charge{};
        try {
            // The spool file comes first and the new balance after it. If keep throws, the balance
            // is untouched; if storing the balance throws, kept names the file to take back.
            charge = accounts_.charge(account, price, [&](int64_t after) { kept = spool_.keep(batch, price, after); });
        } catch (...) {
            // Charged nothing, so nothing may stay in the spool either.
            if (!kept.empty()) spool_.remove(kept);
            throw;
        }
        // The table was unlocked between balanceIf and charge, so the account may have gone or
        // been charged meanwhile; charge's own verdict counts, not the balance read earlier.
        if (charge.outcome == SmsAccounts::Charge::NoAccount) throw Refusal{"101", "账号或密码错误"};
        if (charge.outcome == SmsAccounts::Charge::NotEnough)
            throw Refusal{"102", "余额不足：需 " + formatFen(price) + " 元，余 " + formatFen(charge.balanceFen) + " 元"};
        return reply({{"code", "000"},
                      {"sent", batch.mobiles.size()},
                      {"consumption", formatFen(price)},
                      {"balance", formatFen(charge.balanceFen)},
                      {"batch", kept}});
    } catch (const Refusal& refusal) {
        // A refusal travels with HTTP status 200; the client has to read code to tell it from
        // success. Refusal is no std::exception, so it needs this handler of its own.
        return reply({{"code", refusal.code}, {"message", refusal.message}});
    } catch (const json::exception&) {
        // Must stand before the std::exception handler, from which json::exception derives.
        return reply({{"code", "103"}, {"message", "请求无效：不是 JSON"}}, 400);
    } catch (const std::exception&) {
        // Failures of the accounts file or the spool end here; the client gets a general message
        // without paths or system errors.
        return reply({{"code", "109"}, {"message", "短信网关暂时无法受理，请稍后再试"}}, 500);
    }
}

}  // namespace quorvel::server
