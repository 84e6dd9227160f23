#include "core/console.h"

#include <string>

#include "core/run_time_error.h"

namespace korv {

namespace {
constexpr std::string_view kCrLf = "\r\n";
}  // namespace

void ConsoleDestination::writeBytes(std::string_view bytes) {
    if (failure_) {
        return;
    }
    if (int error = sink_.write(bytes); error != 0) {
        failure_ = ioError(error, kLabelWrite, kConsoleUnit);
    }
}

void ConsoleDestination::writeRecord(std::string_view record) {
    if (record.empty()) {
        record = " ";
    }
    std::string bytes;
    bytes.reserve(record.size() + 6);
    switch (record[0]) {
        case '0':
            bytes += lineOpen_ ? "\r\n\r\n" : "\r\n";
            break;
        case '1':
            bytes += "\r\n\f\r \r";
            break;
        case '+':
            bytes += "\r";
            break;
        default:
            if (lineOpen_) {
                bytes += kCrLf;
            }
            break;
    }
    bytes.append(record.substr(1));
    lineOpen_ = true;
    if (!bytes.empty()) {
        writeBytes(bytes);
    }
}

void ConsoleDestination::endOpenLine() {
    if (lineOpen_) {
        (void)sink_.write(kCrLf);
    }
}

}  // namespace korv
