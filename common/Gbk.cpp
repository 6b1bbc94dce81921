#include "common/Gbk.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace quorvel {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of in; on an unconvertible sequence either substitutes or fails.
    std::optional<std::string> run(std::string_view in, const char* substitute) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh start after any earlier failure
        std::string out;
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[512];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst);
            if (rc != static_cast<size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            if (!substitute) return std::nullopt;
            // Skip one UTF-8 character and put the substitute in its place.
            size_t skip = 1;
            while (skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
            src += skip;
            srcLeft -= skip;
            out += substitute;
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

// Opening a converter costs more than converting a short text (an export converts
// every cell): each thread keeps one per direction.
std::string utf8ToGbk(std::string_view utf8) {
    thread_local Converter c("GBK", "UTF-8");
    return *c.run(utf8, "?");
}

std::optional<std::string> gbkToUtf8(std::string_view gbk) {
    thread_local Converter c("UTF-8", "GBK");
    return c.run(gbk, nullptr);
}

}  // namespace quorvel
