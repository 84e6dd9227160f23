#include "core/report_file.h"

namespace korv {

void ReportFile::open(ReportSink& sink, std::string path) {
    sink_ = &sink;
    path_ = std::move(path);
    count_ = 0;
    mustEmpty_ = true;
    failure_.reset();
}

int ReportFile::emptyIfNeeded() {
    if (!mustEmpty_) {
        return 0;
    }
    mustEmpty_ = false;
    return sink_->empty();
}

int ReportFile::writeBlock() {
    if (count_ == 0) {
        return 0;
    }
    int error = sink_->write(std::string_view(block_, count_));
    count_ = 0;  // a failed block is not tried again at the end of the run
    return error;
}

void ReportFile::writeRecord(std::string_view record) {
    if (failure_ || sink_ == nullptr) {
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
    if (failure_ || sink_ == nullptr) {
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
    if (sink_ == nullptr) {
        return 0;
    }
    int error = writeBlock();
    ReportSink* sink = sink_;
    sink_ = nullptr;
    int closeError = sink->close();
    return error != 0 ? error : closeError;
}

}  // namespace korv
