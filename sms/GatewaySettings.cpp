/*
 * Finds the ini file, reads its [Gateway] section line by line and checks the values. Section and
 * key names match in any ASCII case, unknown keys are passed over, and a repeated key takes its
 * last value. The file is read afresh on each call, so an edit takes effect at the next one.
 */
#include "GatewaySettings.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace winsms {
namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::filesystem::path settingsFile() {
    if (const char* named = std::getenv("WINSMS_CONFIG"); named && *named) return named;
    // dladdr maps the address of a function in this library to the path the library was loaded
    // from, which gives the directory to look in.
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&readGatewaySettings), &self) && self.dli_fname)
        return std::filesystem::path(self.dli_fname).parent_path() / "winsms.ini";
    return "winsms.ini";
}

}  // namespace

std::optional<GatewaySettings> readGatewaySettings(std::string& why) {
    const auto file = settingsFile();
    std::ifstream in(file);
    if (!in) {
        why = "找不到短信网关的配置文件 " + file.string();
        return std::nullopt;
    }
    GatewaySettings settings;
    std::string section, line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = lower(trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        // Only the first '=' splits the line, so a URL value may itself contain '='.
        const auto equals = line.find('=');
        if (section != "gateway" || equals == std::string::npos) continue;
        const std::string key = lower(trimmed(line.substr(0, equals)));
        const std::string value = trimmed(line.substr(equals + 1));
        if (key == "url") {
            settings.url = value;
        } else if (key == "timeout") {
            // Text that is no number parses as 0 and so fails the range check, as an empty value
            // does.
            const long seconds = std::strtol(value.c_str(), nullptr, 10);
            if (seconds < 1 || seconds > 300) {
                why = file.string() + ": Timeout 应为 1 到 300 秒";
                return std::nullopt;
            }
            settings.timeout = std::chrono::seconds(seconds);
        } else if (key == "ca file") {
            settings.caFile = value;
        }
    }
    // An empty or absent URL fails here too, which makes the back() below valid.
    if (settings.url.rfind("http://", 0) != 0 && settings.url.rfind("https://", 0) != 0) {
        why = file.string() + ": [Gateway] URL 应以 http:// 或 https:// 开头";
        return std::nullopt;
    }
    if (settings.url.back() != '/') settings.url += '/';
    return settings;
}

}  // namespace winsms
