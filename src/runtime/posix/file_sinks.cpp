// Emptying and closing the report file on POSIX.
#include "runtime/file_sinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/platform_io.h"

namespace korv {

int ReportFileSink::empty() {
    if (!existed_) {
        return 0;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        return writeErrorNumber(errno);
    }
    // A device (the name may be a link to /dev/null) has nothing to empty, and an empty file
    // needs no emptying: its first block write shows whether it may be written.
    if (!S_ISREG(st.st_mode) || st.st_size == 0) {
        return 0;
    }
    if (::ftruncate(fd_, 0) != 0) {
        // A file opened for reading only cannot be cut: that is a refused write.
        return (errno == EINVAL || errno == EBADF) ? errnum::kWriteRefused
                                                   : writeErrorNumber(errno);
    }
    return 0;
}

int ReportFileSink::close() {
    if (fd_ < 0) {
        return 0;
    }
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        return writeErrorNumber(errno);
    }
    return 0;
}

}  // namespace korv
