/*
 * Posts one body with libcurl and sorts the result into the outcomes of GatewayAnswer.
 * postToGateway sets libcurl up once per process, then calls attempt, which builds a new handle
 * each time and has collect gather the reply. Only the outcome Unreachable leads to another
 * attempt; every other one is returned at once, because the body may already have left.
 */
#include "GatewayRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace winsms {
namespace {

// Tries while the gateway cannot even be reached, with a short pause between.
constexpr int kConnectAttempts = 3;
constexpr std::chrono::milliseconds kPauseBetweenAttempts{300};

// The limit is checked before appending, so the body never grows past kMostReplyBytes: with 65000
// bytes held, a chunk of 600 would make 65600, over 65536, and is refused whole.
size_t collect(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<std::string*>(target);
    const size_t bytes = size * count;
    if (body->size() + bytes > kMostReplyBytes) return 0;  // libcurl then ends the transfer with an error
    body->append(data, bytes);
    return bytes;
}

// A connect timeout is not among these: libcurl reports it as CURLE_OPERATION_TIMEDOUT, the same
// code as a timeout after sending, so it cannot count as proof that nothing left.
bool nothingWasSent(CURLcode code) {
    return code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY;
}

GatewayAnswer attempt(const GatewaySettings& settings, const std::string& url, const std::string& body) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
    GatewayAnswer answer;
    if (!curl) {
        answer.error = "libcurl cannot start";
        return answer;
    }
    // Appending may return a new list head, so ownership is released to the call and taken back
    // from its result.
    headers.reset(curl_slist_append(headers.release(), "Content-Type: application/json; charset=utf-8"));
    // The body goes with the headers, not after a wait for "100 Continue".
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    char error[CURL_ERROR_SIZE] = "";
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // libcurl does not copy the body here, so it must outlive curl_easy_perform; the explicit size
    // lets it hold zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // A fresh connection for each request: libcurl silently resends on a kept one that turns out dead.
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    // A redirect is not followed, so the body goes to the configured address only and a 3xx status
    // comes back as Answered.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Connecting gets at most 5 seconds of the whole allowance: a timeout of 15 s gives 5000 ms
    // here, one of 3 s gives 3000 ms.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min<std::chrono::milliseconds>(settings.timeout, std::chrono::seconds(5)).count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(settings.timeout).count()));
    if (!settings.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = curl_easy_perform(c);
    // CURLE_OK means a complete HTTP reply, whatever its status; judging 4xx and 5xx is left to
    // the caller.
    if (code == CURLE_OK) {
        answer.outcome = GatewayAnswer::Answered;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
        return answer;
    }
    // Part of a reply may have been collected before the failure.
    answer.body.clear();
    answer.outcome = nothingWasSent(code)                  ? GatewayAnswer::Unreachable
                     : code == CURLE_OPERATION_TIMEDOUT    ? GatewayAnswer::TimedOut
                                                           : GatewayAnswer::Broken;
    answer.error = *error ? error : curl_easy_strerror(code);
    return answer;
}

}  // namespace

GatewayAnswer postToGateway(const GatewaySettings& settings, const std::string& path, const std::string& body) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    GatewayAnswer answer;
    for (int i = 0; i < kConnectAttempts; ++i) {
        // The pause grows with each try: 300 ms before the second, 600 ms before the third.
        if (i > 0) std::this_thread::sleep_for(kPauseBetweenAttempts * i);
        answer = attempt(settings, settings.url + path, body);
        if (answer.outcome != GatewayAnswer::Unreachable) break;
    }
    return answer;
}

}  // namespace winsms
