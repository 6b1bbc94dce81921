#pragma once
// The server's reference SMS gateway as tests use it: libwinsms pointed at it through
// a winsms.ini of the test's own (WINSMS_CONFIG), and the batches it spooled read back
// as an operator reads them.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel::testing {

// Points libwinsms at url through a settings file written to file.
inline void useSmsGateway(const std::filesystem::path& file, const std::string& url, int timeoutSeconds = 15) {
    std::ofstream(file) << "[Gateway]\nURL=" << url << "\nTimeout=" << timeoutSeconds << "\n";
    ::setenv("WINSMS_CONFIG", file.c_str(), 1);
}

// One spooled batch: the whole file, its numbers and its message.
struct SpooledBatch {
    std::string text;
    std::vector<std::string> numbers;
    std::string message;
};

// The batches spooled under dataDir, oldest first.
inline std::vector<SpooledBatch> spooledBatches(const std::filesystem::path& dataDir) {
    std::vector<std::filesystem::path> files;
    const auto dir = dataDir / "sms-spool";
    if (std::filesystem::exists(dir))
        for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<SpooledBatch> batches;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream whole;
        whole << in.rdbuf();
        SpooledBatch batch{whole.str(), {}, {}};
        const size_t message = batch.text.find("\nmessage:\n");
        if (message != std::string::npos) {
            batch.message = batch.text.substr(message + 10);
            if (!batch.message.empty() && batch.message.back() == '\n') batch.message.pop_back();
        }
        std::istringstream lines(batch.text.substr(0, message));
        std::string line;
        bool inNumbers = false;
        while (std::getline(lines, line)) {
            if (line == "numbers:") inNumbers = true;
            else if (inNumbers) batch.numbers.push_back(line.substr(line.find_first_not_of(' ')));
        }
        batches.push_back(batch);
    }
    return batches;
}

}  // namespace quorvel::testing
