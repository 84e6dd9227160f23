#include "runtime/platform_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/run_time_error.h"

namespace korv {

std::ptrdiff_t DescriptorSource::read(unsigned char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0 || errno != EINTR) {
            return n < 0 ? -1 : static_cast<std::ptrdiff_t>(n);
        }
    }
}

int writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return EIO;  // a write that makes no progress would loop for ever
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

namespace {

int openOnce(const std::string& path, int flags) {
    for (;;) {
        int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EINTR) {
            return fd;
        }
    }
}

// Whether a file of this kind is opened only in the direction of its use.
bool opensOneWay(mode_t kind, FileUse use) {
    if (use == FileUse::read) {
        return !S_ISREG(kind) && !S_ISDIR(kind);
    }
    return S_ISFIFO(kind);
}

}  // namespace

OpenedFile openWithFallback(const std::string& path, bool create, FileUse use) {
    const int oneWay = use == FileUse::read ? O_RDONLY : O_WRONLY;
    int modes[] = {O_RDWR, O_RDONLY, O_WRONLY};
    int count = 3;
    struct stat named {};
    if (!create && ::stat(path.c_str(), &named) == 0 && opensOneWay(named.st_mode, use)) {
        modes[0] = oneWay;
        count = 1;
    }
    OpenedFile result;
    for (int i = 0; i < count; ++i) {
        const int mode = modes[i];
        int fd = openOnce(path, mode | (create ? (O_CREAT | O_EXCL) : 0));
        if (fd < 0) {
            result.error = errno;
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                // Neither file of the run can be a directory; reading one would only fail later.
                ::close(fd);
                result.error = EISDIR;
                continue;
            }
            if (mode != oneWay && opensOneWay(st.st_mode, use)) {
                // The name was replaced by a pipe or a device after the test above: open it
                // again, in one direction only.
                ::close(fd);
                modes[0] = oneWay;
                count = 1;
                i = -1;
                continue;
            }
        }
        result.fd = fd;
        result.accessMode = mode;
        result.error = 0;
        return result;
    }
    return result;
}

void closeQuietly(int fd) {
    (void)::close(fd);
}

bool nameExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{st.st_dev, st.st_ino};
}

std::optional<FileIdentity> identityOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{st.st_dev, st.st_ino};
}

int openErrorNumber(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ETXTBSY:
        case EBUSY:
        case EWOULDBLOCK:
            return errnum::kOpenRefused;
        case EEXIST:
            return errnum::kOpenExists;
        case ENOENT:
        case ENOTDIR:
            return errnum::kOpenNotFound;
        case EMFILE:
        case ENFILE:
            return errnum::kOpenTooMany;
        case ENAMETOOLONG:
        case EINVAL:
        case ELOOP:
            return errnum::kOpenInvalidName;
        default:
            return errnum::kOpenOther;
    }
}

int writeErrorNumber(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
        case EBADF:  // a file opened for reading only
        case EROFS:
            return errnum::kWriteRefused;
        case ENOSPC:
        case EDQUOT:
            return errnum::kWriteFull;
        default:
            return errnum::kWriteOther;
    }
}

}  // namespace korv
