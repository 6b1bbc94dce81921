#include "core/OwnerOnly.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quorvel::server {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path.string());
}

}  // namespace

void createOwnerOnlyDirectories(const std::filesystem::path& dir) {
    if (dir.empty() || std::filesystem::is_directory(dir)) return;
    createOwnerOnlyDirectories(dir.parent_path());
    if (::mkdir(dir.c_str(), 0700) != 0) {
        if (errno == EEXIST && std::filesystem::is_directory(dir)) return;
        fail("cannot create", dir);
    }
    // mkdir's mode passes through the umask, which may also have taken the owner's bits.
    if (::chmod(dir.c_str(), 0700) != 0) fail("cannot restrict", dir);
}

void makeOwnerOnlyFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) fail("cannot create", file);
    const int rc = ::fchmod(fd, 0600);
    ::close(fd);
    if (rc != 0) fail("cannot restrict", file);
}

}  // namespace quorvel::server
