#include "programs/sweep/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace korv::sweep {

namespace {

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

int closeOnce(int fd) {
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

}  // namespace

NamedFile namedFile(const std::string& path) {
    NamedFile named;
    named.file = identityOf(path);
    std::string name = path;
    // A link that leads nowhere yet stands for the name it leads to (a few links deep).
    for (int depth = 0; !named.file && depth < 8; ++depth) {
        char target[4096];
        ssize_t n = ::readlink(name.c_str(), target, sizeof target - 1);
        if (n <= 0) {
            break;
        }
        std::string link(target, static_cast<std::size_t>(n));
        name = link.front() == '/' ? link : directoryOf(name) + "/" + link;
    }
    if (!named.file) {
        named.directory = identityOf(directoryOf(name));
        std::size_t slash = name.rfind('/');
        named.leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    }
    return named;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        (void)::close(fd_);
    }
    if (!temporary_.empty()) {
        (void)::unlink(temporary_.c_str());
    }
}

int OutputFile::open(const std::string& path) {
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        // A device, a pipe or a directory: written (or refused) as named.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        return fd_ < 0 ? errno : 0;
    }
    if (!exists && errno != ENOENT) {
        return errno;
    }
    target_ = path;
    mode_t mode = 0;
    if (exists) {
        // The file is replaced only where it could have been written in place.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
            return errno;
        }
        // A link is followed: the file it leads to is the one replaced. Any other name is kept
        // as given, so that a directory above the current one that may not be searched does
        // not stand in the way.
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            char resolved[PATH_MAX];
            if (::realpath(path.c_str(), resolved) == nullptr) {
                return errno;
            }
            target_ = resolved;
        }
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::string pattern = target_ + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0 && exists && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        // A file that may be written in a directory that may not: written in place, as ever.
        target_.clear();
        fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return fd_ < 0 ? errno : 0;
    }
    if (fd_ < 0) {
        return errno;
    }
    temporary_ = name.data();
    if (::fchmod(fd_, mode) != 0) {
        return errno;
    }
    if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
        // Kept where the system allows it; elsewhere the new file is the writer's.
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
        }
    }
    return 0;
}

int OutputFile::commit() {
    int fd = fd_;
    fd_ = -1;
    if (int error = closeOnce(fd); error != 0) {
        return error;
    }
    if (temporary_.empty()) {
        return 0;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return errno;
    }
    temporary_.clear();
    return 0;
}

}  // namespace korv::sweep
