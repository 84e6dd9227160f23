// The files the sweep writes its table and chart into, and the names it is given.
#pragma once

#include <optional>
#include <string>

#include "runtime/platform_io.h"

namespace korv::sweep {

// What a file name stands for: the file it leads to (links followed) when it exists, otherwise
// the directory it would be created in and the last part of the name. Two names that stand
// for the same thing would write, or read, one file.
struct NamedFile {
    std::optional<FileIdentity> file;
    std::optional<FileIdentity> directory;
    std::string leaf;
};
NamedFile namedFile(const std::string& path);
inline bool sameFile(const NamedFile& a, const NamedFile& b) {
    if (a.file || b.file) {
        return a.file && b.file && *a.file == *b.file;
    }
    return a.directory && b.directory && *a.directory == *b.directory && a.leaf == b.leaf;
}

// A table or chart file being written. A regular file, or a name not yet taken, is written
// under a temporary name beside it and renamed over the name when complete, so that a file
// under the name is always whole and a failed run leaves an existing one as it was; a device
// or a pipe is written directly, and so is an existing file in a directory that may not be
// written. Closing without commit() removes the temporary file.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // 0, or the errno of the failure (a file that may not be written is refused as its own
    // opening would be refused).
    int open(const std::string& path);
    int fd() const { return fd_; }
    // The temporary name while there is one, else empty.
    const std::string& temporaryName() const { return temporary_; }
    // Closes the file and, for a temporary one, renames it over the name: 0 or the errno.
    int commit();

  private:
    int fd_ = -1;
    std::string target_;
    std::string temporary_;
};

}  // namespace korv::sweep
