// The process made ready for a run (POSIX): the standard descriptors and the signals.
#include "runtime/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "core/arithmetic.h"

namespace korv {

void prepareProcess() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0) {
            int opened = ::open("/dev/null", O_RDWR);
            if (opened >= 0 && opened != fd) {
                ::dup2(opened, fd);
                ::close(opened);
            }
        }
    }
    // A console that goes away (a closed pipe) becomes a write failure with a report, instead
    // of a silent death that would lose the report file's last block.
    ::signal(SIGPIPE, SIG_IGN);
    // Likewise a file-size limit: a write beyond it fails (EFBIG) and is reported, instead of
    // the process being killed with a report file cut short.
    ::signal(SIGXFSZ, SIG_IGN);
    setUpArithmetic();
}

}  // namespace korv
