#include "runtime/deck_file.h"

#include "core/text_input_file.h"
#include "runtime/platform_io.h"

namespace korv {

DeckReading readDeck(const std::string& path, MissingDeck missing) {
    DeckReading reading;
    bool create = missing == MissingDeck::createEmpty && !nameExists(path);
    OpenedFile opened = openWithFallback(path, create, FileUse::read);
    if (opened.fd < 0) {
        int number = openErrorNumber(opened.error);
        reading.failure =
            RunTimeError{'F', number, kLabelOpen, path, std::string(ioMessage(number))};
        return reading;
    }
    struct Closer {
        int fd;
        ~Closer() { closeQuietly(fd); }
    } closer{opened.fd};
    DescriptorSource source(opened.fd);
    return readDeckFrom(source, path);
}

}  // namespace korv
