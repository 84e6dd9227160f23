// The process made ready for a run on Windows: the standard descriptors and their modes.
#include "runtime/process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "core/arithmetic.h"

namespace korv {

void prepareProcess() {
    for (int fd = 0; fd <= 2; ++fd) {
        // A process started without one of its standard handles gets NUL in its place, so that
        // no file of the run is opened there.
        if (::_get_osfhandle(fd) < 0) {
            int opened = ::_open("NUL", _O_RDWR | _O_BINARY);
            if (opened >= 0 && opened != fd) {
                ::_dup2(opened, fd);
                ::_close(opened);
            }
        }
        // Binary mode: nothing translates a line end, the console's bytes are the same as on
        // any other system.
        ::_setmode(fd, _O_BINARY);
    }
    // A console write that fails is reported; Windows raises no signal for a closed pipe. Ctrl+C
    // keeps the system's default action: no handler is set.
    setUpArithmetic();
}

}  // namespace korv
