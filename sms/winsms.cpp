// The two calls the desk makes: GBK in, a JSON request to the gateway, GBK out.
#include "winsms.h"

#include "GatewayRequest.h"
#include "GatewaySettings.h"
#include "common/Gbk.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>
#include <string>
#include <vector>

namespace winsms {
namespace {

using nlohmann::json;

// The library's own refusals; the gateway's codes are passed on as they come.
constexpr const char* kUnreachable = "901";
// The request may have been carried out: this code is for a timeout, where sending again could
// send the batch twice.
constexpr const char* kNoAnswer = "902";
constexpr const char* kBadAnswer = "903";
constexpr const char* kNotConfigured = "904";
constexpr const char* kBadArgument = "905";
constexpr const char* kTooLarge = "906";

// Thrown by the helpers below and caught in both exported functions, where it becomes the
// "code/why" reply; no exception may cross the C boundary.
struct Refusal {
    std::string code;
    std::string why;  // UTF-8
};

// The returned pointer stays valid because the string is per thread and outlives the call; the
// next call on the same thread overwrites it.
const char* handedBack(const std::string& utf8) {
    thread_local std::string reply;
    reply = quorvel::utf8ToGbk(utf8);
    return reply.c_str();
}

// A null pointer gives empty text, while bytes that are not GBK refuse the whole call before
// anything is sent; `what` names the argument in that message.
std::string utf8Argument(const char* gbk, const char* what) {
    if (!gbk) return {};
    auto text = quorvel::gbkToUtf8(gbk);
    if (!text) throw Refusal{kBadArgument, std::string(what) + "不是 GBK 文本"};
    return *text;
}

// Splits at commas, trims blanks and drops empty entries: "138, 139,," gives "138" and "139".
// Duplicates are kept, and an empty text gives an empty list.
std::vector<std::string> numbersIn(const std::string& mobiles) {
    std::vector<std::string> numbers;
    size_t start = 0;
    while (start <= mobiles.size()) {
        // Without a further comma, find returns npos and min turns it into the text's length;
        // start then becomes size + 1, which ends the loop.
        const size_t comma = std::min(mobiles.find(',', start), mobiles.size());
        std::string number = mobiles.substr(start, comma - start);
        number.erase(0, number.find_first_not_of(" \t"));
        number.erase(number.find_last_not_of(" \t") + 1);
        if (!number.empty()) numbers.push_back(number);
        start = comma + 1;
    }
    return numbers;
}

// The gateway's JSON reply; a refusal when it is none or the gateway said no.
json askGateway(const std::string& path, const json& request) {
    std::string why;
    const auto settings = readGatewaySettings(why);
    if (!settings) throw Refusal{kNotConfigured, why};
    const GatewayAnswer answer = postToGateway(*settings, path, request.dump());
    // Anything but Answered ends here as a refusal, so the status and body are read only when a
    // reply came. The timeout and broken cases tell the operator that sending is uncertain, unlike
    // the unreachable one.
    switch (answer.outcome) {
        case GatewayAnswer::Unreachable:
            throw Refusal{kUnreachable, "无法连接短信网关：" + answer.error};
        case GatewayAnswer::TimedOut:
            throw Refusal{kNoAnswer, "短信网关在 " + std::to_string(settings->timeout.count()) +
                                         " 秒内没有应答，是否已发送不明，请查看发送记录：" + answer.error};
        case GatewayAnswer::Broken:
            throw Refusal{kBadAnswer, "与短信网关的通信中断，是否已发送不明，请查看发送记录：" + answer.error};
        case GatewayAnswer::Answered:
            break;
    }
    // Checked before parsing, since a reply with this status need not carry the gateway's JSON.
    if (answer.status == 413) throw Refusal{kTooLarge, "请求过大，短信网关不受理"};
    // With exceptions off, bad JSON yields a discarded value, which is_object() below turns away.
    // Other HTTP statuses are not judged: a well-formed code decides, even with a 4xx.
    json reply = json::parse(answer.body, nullptr, false);
    if (!reply.is_object() || !reply.contains("code") || !reply["code"].is_string() ||
        reply["code"].get<std::string>().size() != 3)
        throw Refusal{kBadAnswer, "短信网关的应答无法识别（HTTP " + std::to_string(answer.status) + "）"};
    const std::string code = reply["code"];
    // The gateway's own three-character code goes to the desk unchanged, with a stock message if
    // it gave none.
    if (code != "000")
        throw Refusal{code, reply.value("message", std::string("短信网关拒绝了请求"))};
    return reply;
}

// Digits, perhaps with a decimal point between them: an amount a desk can read.
bool isAmount(const std::string& text) {
    // Splits at the first point and needs 1 to 15 digits on each side: "12.30" and "7" pass; ".5",
    // "12.", "-3" and "1.2.3" do not, the last because "2.3" still holds a point.
    const size_t point = text.find('.');
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.size() <= 15 &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view whole(text);
    return point == std::string::npos ? digits(whole) : digits(whole.substr(0, point)) && digits(whole.substr(point + 1));
}

// The amount must arrive as a JSON string and is passed on as written, so "12.30" keeps its final
// zero and no rounding can occur.
std::string amountOf(const json& reply, const char* name) {
    const auto found = reply.find(name);
    if (found == reply.end() || !found->is_string() || !isAmount(found->get<std::string>()))
        throw Refusal{kBadAnswer, std::string("短信网关的应答缺少 ") + name};
    return *found;
}

}  // namespace
}  // namespace winsms

using namespace winsms;

extern "C" const char* Sendsms(const char* account, const char* password, const char* mobiles, const char* message,
                               const char* extra, const char* sendTime) {
    try {
        const json request{{"account", utf8Argument(account, "账号")},
                           {"password", utf8Argument(password, "密码")},
                           {"mobiles", numbersIn(utf8Argument(mobiles, "手机号码"))},
                           {"message", utf8Argument(message, "短信内容")},
                           {"extra", utf8Argument(extra, "附加参数")},
                           {"sendTime", utf8Argument(sendTime, "发送时间")}};
        const json reply = askGateway("send", request);
        const auto sent = reply.find("sent");
        // Negative numbers, fractions and quoted numbers are refused as well as a missing field.
        // The gateway has already answered "000" by now, so code 903 from here on does not mean
        // that the batch was not accepted.
        if (sent == reply.end() || !sent->is_number_unsigned())
            throw Refusal{kBadAnswer, "短信网关的应答缺少 sent"};
        return handedBack("000/Send:" + std::to_string(sent->get<unsigned long>()) +
                          "/Consumption:" + amountOf(reply, "consumption") + "/Balance:" + amountOf(reply, "balance") +
                          "/Batch:" + reply.value("batch", std::string()));
    } catch (const Refusal& refusal) {
        return handedBack(refusal.code + "/" + refusal.why);
    } catch (const std::exception& e) {
        // Catches what the JSON library throws, such as a "batch" that is not a string, and
        // reports it as 903.
        return handedBack(std::string(kBadAnswer) + "/" + e.what());
    }
}

extern "C" const char* Remoney(const char* account, const char* password) {
    try {
        const json request{{"account", utf8Argument(account, "账号")}, {"password", utf8Argument(password, "密码")}};
        // On success the reply is the bare amount, with no "000/" before it, so a failure has to
        // be told apart by its leading "-", as in "-904/...".
        return handedBack(amountOf(askGateway("balance", request), "balance"));
    } catch (const Refusal& refusal) {
        // Never a number a desk could take for a balance.
        return handedBack("-" + refusal.code + "/" + refusal.why);
    } catch (const std::exception& e) {
        return handedBack("-" + std::string(kBadAnswer) + "/" + e.what());
    }
}
