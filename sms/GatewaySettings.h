#pragma once
// Where the gateway is and how long to wait for it, from winsms.ini: the file named by
// the environment variable WINSMS_CONFIG, or else the one beside this library.
#include <chrono>
#include <optional>
#include <string>

namespace winsms {

struct GatewaySettings {
    std::string url;  // requests go to url + "send" and url + "balance"
    std::chrono::seconds timeout{15};
    std::string caFile;  // a certificate to trust for https; empty: the system's
};

// The settings, or nullopt with why set to a message for the operator.
std::optional<GatewaySettings> readGatewaySettings(std::string& why);

}  // namespace winsms
