// What the sweep's command needs of the system beyond the runtime's files: whether a standard
// descriptor was given and is a terminal, the interrupt keys and signals, and the words for a
// failure. POSIX in platform.cpp, Windows in windows/platform.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace korv::sweep {

// The command line's words as UTF-8, the program's name first: argv as given on POSIX; on
// Windows the words the system holds (UTF-16), not argv, whose ANSI code page turns what it
// cannot show into look-alikes or '?'. None when a word is not valid UTF-16 (an unpaired
// surrogate), which no name or value can be.
std::optional<std::vector<std::string>> commandLineWords(int argc, char** argv);

// The device a name stands for where the system reserves it, in capitals: on Windows CON, PRN,
// AUX, NUL, COM1 to COM9 and LPT1 to LPT9 as the last part of a name, in any case and with or
// without an extension ("aux.tsk" is AUX); none on POSIX, where every name is a file's.
std::optional<std::string> deviceName(const std::string& path);

// Whether the descriptor was open when the sweep started.
bool descriptorOpen(int fd);

// Whether the descriptor is a terminal (a console on Windows), where the progress line shows.
bool isTerminal(int fd);

// Has handler called on an interrupt: the interrupt key, and on POSIX every signal whose
// default action ends the process and that may be caught (a hang-up, a request to end, a
// timer, a user's signal, a fault). One that was ignored or handled when the sweep started
// keeps that. The handler restores the default action and raises the signal again.
void catchInterruptSignals(void (*handler)(int));

// What an interrupt handler may do: remove a file by its name, and write bytes to standard
// error; failures are ignored, as the handler ends the process next.
void removeFromHandler(const char* name);
void writeErrorFromHandler(const char* bytes, std::size_t size);

// The system's words for a failure's error number.
std::string systemMessage(int error);

}  // namespace korv::sweep
