#pragma once
// A fuzz target's corpus as the ordinary tests replay it: its seeds and every input
// it found a fault with, so a fault comes back as a failing test even where there
// is no clang to fuzz with.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::fuzz {

struct CorpusCase {
    std::filesystem::path file;
    bool seed = false;  // from "seeds", else from "regressions"
    std::string bytes;
};

// The files under target's "seeds" and "regressions" folders (the findings' folder
// appears with the first finding).
inline std::vector<CorpusCase> corpusCases(const std::filesystem::path& target) {
    std::vector<CorpusCase> cases;
    for (const char* folder : {"seeds", "regressions"}) {
        if (!std::filesystem::is_directory(target / folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(target / folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            cases.push_back({entry.path(), std::string_view(folder) == "seeds", bytes.str()});
        }
    }
    return cases;
}

}  // namespace quorvel::fuzz
