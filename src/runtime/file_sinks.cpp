// The console, standard error and the report file over the runtime's descriptors, the same on
// every system; emptying and closing the report file are each system's own
// (file_sinks_posix.cpp, windows/file_sinks.cpp).
#include "runtime/file_sinks.h"

#include "runtime/platform_io.h"

namespace korv {

int DescriptorSink::write(std::string_view bytes) {
    int err = writeAll(fd_, bytes.data(), bytes.size());
    if (err == 0) {
        return 0;
    }
    systemError_ = err;
    return writeErrorNumber(err);
}

ReportFileSink::~ReportFileSink() {
    if (fd_ >= 0) {
        closeQuietly(fd_);
    }
}

int ReportFileSink::write(std::string_view bytes) {
    int err = writeAll(fd_, bytes.data(), bytes.size());
    return err == 0 ? 0 : writeErrorNumber(err);
}

std::optional<RunTimeError> openReportFileInto(ReportFile& file, ReportFileSink& sink,
                                               const std::string& path,
                                               const std::string& inputPath) {
    // A name that leads to the deck (a hard or symbolic link) is refused before the opening,
    // which for a named pipe waits for a reader, and again on the file opened, in case the
    // name was changed in between.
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
        closeQuietly(opened.fd);
        return ioError(errnum::kOpenRefused, kLabelOpen, path);
    }
    sink.fd_ = opened.fd;
    sink.existed_ = exists;
    file.open(sink, path);
    return std::nullopt;
}

}  // namespace korv
