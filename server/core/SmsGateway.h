#pragma once
// The reference SMS gateway on the web port (quorvel-server --sms-gateway): takes the
// JSON requests libwinsms sends (docs/sms-gateway.md), checks account and password on
// every one, charges one message per number and spools each accepted batch instead
// of handing it to a carrier, so a new installation can send end to end.
#include "core/SignOnThrottle.h"
#include "core/SmsAccounts.h"
#include "core/SmsSpool.h"
#include "core/WebPort.h"

#include <filesystem>

namespace quorvel::server {

class SmsGateway {
public:
    // The most a request's body may hold: a thousand numbers and a long message fit easily.
    static constexpr size_t kBodyCap = 64 * 1024;
    static constexpr size_t kMostNumbers = 1000;

    SmsGateway(const std::filesystem::path& dataDir, SignOnThrottle::Now now = SignOnThrottle::Clock::now);

    // The route the web port serves it on, "/sms/": "send" and "balance" beneath it.
    WebRoute route();

    WebReply answer(const WebRequest& request);

private:
    SmsAccounts accounts_;
    SmsSpool spool_;
    SignOnThrottle throttle_;
};

}  // namespace quorvel::server
