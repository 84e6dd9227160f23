// Thin, checked wrappers over the system calls the run needs: POSIX here, the Windows API in
// windows/windows_io.cpp, where descriptors are the C runtime's over Windows handles and error
// codes are Windows' own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/text_input_file.h"

namespace korv {

// The standard descriptors, the same numbers under POSIX and in the Windows C runtime.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// The bytes of an open descriptor (not owned), read as they come; interrupted reads are
// retried.
class DescriptorSource : public ByteSource {
  public:
    explicit DescriptorSource(int fd) : fd_(fd) {}
    std::ptrdiff_t read(unsigned char* buffer, std::size_t size) override;

  private:
    int fd_;
};

// Writes all bytes, continuing short writes and retrying interrupted ones.
// Returns 0, or the errno of the failure.
int writeAll(int fd, const void* data, std::size_t size);

// What the run does with a file it opens: the deck is only read, the report file only written.
enum class FileUse { read, write };

// Opens a file the way both files of the run are opened: read and write, then read only,
// then write only, never truncating, without any sharing restriction. With create the file
// must not exist and is created with ordinary read and write permission. A directory counts
// as a refused open. A file that is not a regular one is opened only in the direction of its
// use where that matters: one that is only read and is a pipe or a device is opened for
// reading only, so that the run never holds the write end of a pipe it reads and sees its
// end; one that is only written and is a named pipe is opened for writing only (the opening
// waits for a reader), so that the run is never its own reader.
// Returns the descriptor and its access mode, or -1 with the errno of the last attempt.
struct OpenedFile {
    int fd = -1;
    int accessMode = 0;  // O_RDWR, O_RDONLY or O_WRONLY
    int error = 0;
};
OpenedFile openWithFallback(const std::string& path, bool create, FileUse use);

// Closes a descriptor whose file has nothing more to receive (its bytes reached the system
// already, or none were written).
void closeQuietly(int fd);

// Whether a directory entry of that name exists (a dangling link counts).
bool nameExists(const std::string& path);

// The device and inode a name leads to (links followed), or of an open descriptor; none when
// it cannot be found. On Windows: the volume's serial number and the file's index.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(const std::string& path);
std::optional<FileIdentity> identityOf(int fd);

// Error numbers of the run-time report for a failed open or write.
int openErrorNumber(int err);
int writeErrorNumber(int err);

}  // namespace korv
