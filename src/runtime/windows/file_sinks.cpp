// Emptying and closing the report file on Windows: the C runtime's descriptors over Windows
// handles.
#include "runtime/file_sinks.h"

#include <io.h>
#include <windows.h>

#include "runtime/platform_io.h"

namespace korv {

int ReportFileSink::empty() {
    if (!existed_) {
        return 0;
    }
    HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    // A device has nothing to empty, and an empty file needs no emptying: its first block
    // write shows whether it may be written.
    LARGE_INTEGER size;
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        return 0;
    }
    if (!::GetFileSizeEx(handle, &size)) {
        return writeErrorNumber(static_cast<int>(::GetLastError()));
    }
    if (size.QuadPart == 0) {
        return 0;
    }
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
        // A file opened for reading only cannot be cut: a refused write. Windows says access
        // denied, Wine an invalid parameter.
        DWORD error = ::GetLastError();
        return error == ERROR_INVALID_PARAMETER ? errnum::kWriteRefused
                                                : writeErrorNumber(static_cast<int>(error));
    }
    return 0;
}

int ReportFileSink::close() {
    if (fd_ < 0) {
        return 0;
    }
    int fd = fd_;
    fd_ = -1;
    // Closing a handle writes nothing more: what was written reached the system already.
    ::_close(fd);
    return 0;
}

}  // namespace korv
