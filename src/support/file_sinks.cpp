#include "support/file_sinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/posix_io.h"

namespace korv {

int DescriptorSink::write(std::string_view bytes) {
    int err = writeAll(fd_, bytes.data(), bytes.size());
    return err == 0 ? 0 : writeErrorNumber(err);
}

ReportFileSink::~ReportFileSink() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int ReportFileSink::write(std::string_view bytes) {
    int err = writeAll(fd_, bytes.data(), bytes.size());
    return err == 0 ? 0 : writeErrorNumber(err);
}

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

std::optional<RunTimeError> openReportFileInto(ReportFile& file, ReportFileSink& sink,
                                               const std::string& path,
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
    sink.fd_ = opened.fd;
    sink.existed_ = exists;
    file.open(sink, path);
    return std::nullopt;
}

}  // namespace korv
