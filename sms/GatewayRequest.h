#pragma once
// One POST of a JSON body to the gateway over HTTP or HTTPS. It is tried again only
// when no connection could be made, so nothing was sent yet; once the body may have
// left, an error is an error, never a second request: a batch is never sent twice.
#include "GatewaySettings.h"

#include <string>

namespace winsms {

struct GatewayAnswer {
    enum Outcome { Answered, Unreachable, TimedOut, Broken } outcome = Broken;
    long status = 0;    // Answered: the HTTP status
    std::string body;   // Answered: what came back, at most kMostReplyBytes
    std::string error;  // otherwise: libcurl's words (they never hold the body)
};

// A gateway's answer is a line of JSON; anything longer is not one.
inline constexpr size_t kMostReplyBytes = 64 * 1024;

GatewayAnswer postToGateway(const GatewaySettings& settings, const std::string& path, const std::string& body);

}  // namespace winsms
