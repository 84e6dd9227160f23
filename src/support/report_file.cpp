#include "support/report_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "support/posix_io.h"
#include "support/run_end.h"
#include "support/run_time_error.h"

namespace korv {

ReportFile::~ReportFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::optional<RunTimeError> openReportFileInto(ReportFile& file, const std::string& path,
                                               const std::string& inputPath) {
    // The input is tested before the opening, which for a named pipe waits for a reader, and
    // again on the file opened, in case the name was changed in between.
    const std::optional<FileIdentity> input =
        inputPath.empty() ? std::nullopt : identityOf(inputPath);
    if (input && identityOf(path) == input) {
        return ioError(errnum::kOpenRefused, kLabelOpen, path);
    }
    bool exists = nameExists(path);
    OpenedFile opened = openWithFallback(path, !exists, FileUse::write);
    if (opened.fd < 0) {
        return ioError(openErrorNumber(opened.error), kLabelOpen, path);
    }
    if (input && identityOf(opened.fd) == input) {
        ::close(opened.fd);
        return ioError(errnum::kOpenRefused, kLabelOpen, path);
    }
    file.path_ = path;
    file.fd_ = opened.fd;
    file.count_ = 0;
    file.mustEmpty_ = exists;
    file.failure_.reset();
    return std::nullopt;
}

int ReportFile::emptyIfNeeded() {
    if (!mustEmpty_) {
        return 0;
    }
    mustEmpty_ = false;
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

int ReportFile::writeBlock() {
    if (count_ == 0) {
        return 0;
    }
    int err = writeAll(fd_, block_, count_);
    count_ = 0;  // a failed block is not tried again at the end of the run
    return err == 0 ? 0 : writeErrorNumber(err);
}

void ReportFile::writeRecord(std::string_view record) {
    if (failure_) {
        return;
    }
    if (int error = emptyIfNeeded(); error != 0) {
        failure_ = ioError(error, kLabelWrite, path_);
        return;
    }
    auto put = [&](char c) {
        if (count_ == kBlockSize) {
            if (int error = writeBlock(); error != 0) {
                failure_ = ioError(error, kLabelWrite, path_);
                return false;
            }
        }
        block_[count_++] = c;
        return true;
    };
    for (char c : record) {
        if (!put(c)) {
            return;
        }
    }
    (void)(put('\r') && put('\n'));
}

void ReportFile::writePending() {
    if (failure_) {
        return;
    }
    int error = emptyIfNeeded();
    if (error == 0) {
        error = writeBlock();
    }
    if (error != 0) {
        failure_ = ioError(error, kLabelWrite, path_);
    }
}

int ReportFile::complete() {
    if (fd_ < 0) {
        return 0;
    }
    int error = writeBlock();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = writeErrorNumber(errno);
    }
    return error;
}

}  // namespace korv
