// The reply's command on Windows: the command processor named by COMSPEC, else cmd.exe from the
// search path, with /c and the command line.
#include "runtime/command.h"

#include <windows.h>

#include <string>

namespace korv {

namespace {

// Starts program with the command line "program" /c command, with the program's standard
// handles, and waits for it. False when it could not be started.
bool runThrough(const std::string& program, const std::string& command) {
    std::string line = "\"" + program + "\" /c " + command;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hProcess);
    return true;
}

}  // namespace

void runCommand(const std::string& command) {
    DWORD length = ::GetEnvironmentVariableA("COMSPEC", nullptr, 0);
    if (length > 0) {
        std::string name(length, '\0');  // the size asked for counts the terminating null
        length = ::GetEnvironmentVariableA("COMSPEC", name.data(), length);
        name.resize(length);
        if (length > 0 && runThrough(name, command)) {
            return;
        }
    }
    char found[MAX_PATH + 1];
    length = ::SearchPathA(nullptr, "cmd.exe", nullptr, sizeof found, found, nullptr);
    if (length > 0 && length < sizeof found) {
        (void)runThrough(std::string(found, length), command);
    }
}

}  // namespace korv
