// What translating costs per token as nesting deepens: statements of about the
// same number of tokens built from blocks "((...(1)...))" nested 1, 8, 32 and 64
// deep, timed in the same run.
// A translator linear in its text costs the same per token at every depth; the
// ratio to depth 1 shows how far it is from that. With "memory" it translates
// one statement of 100,000 tokens and prints the process's peak RSS.
#include "sql/Translator.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kStatementTokens = 90'000;

// "((...(1)...))" nested `depth` deep, joined by '+' to about kStatementTokens tokens.
std::string statementOfDepth(int depth) {
    const std::string block = std::string(depth, '(') + "1" + std::string(depth, ')');
    std::string text = "select " + block;
    for (size_t tokens = block.size() + 1; tokens + block.size() + 1 < kStatementTokens; tokens += block.size() + 1)
        text += "+" + block;
    return text;
}

double nanosecondsPerToken(const std::string& text) {
    std::vector<double> runs;
    for (int i = 0; i < 15; ++i) {
        const auto start = Clock::now();
        const auto translation = quorvel::sql::translate(text);
        runs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                       static_cast<double>(text.size() - 6));
        if (translation.statements.size() != 1) std::abort();
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

long peakRssKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "memory") == 0) {
        const long before = peakRssKilobytes();
        std::string text = "select 1";
        for (int i = 0; i < 49'999; ++i) text += ",1";
        quorvel::sql::translate(text);
        std::printf("100,000 tokens (%zu bytes): peak RSS %ld KB, %ld KB above the start\n", text.size(),
                    peakRssKilobytes(), peakRssKilobytes() - before);
        return 0;
    }
    double base = 0;
    for (int depth : {1, 8, 32, 64}) {
        const std::string text = statementOfDepth(depth);
        const double ns = nanosecondsPerToken(text);
        if (depth == 1) base = ns;
        std::printf("depth %2d: %7zu tokens, median %6.1f ns per token, %5.2fx depth 1\n", depth, text.size() - 6, ns,
                    ns / base);
    }
}
