// Runs the program as Windows starts a process that was given no standard input or no standard
// output (a null handle, as a service or a detached process has): the other standard handles
// are passed on. Ends with the program's exit status, or 100 when it could not be started.
//   start_without stdin|stdout PROGRAM
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "stdin") != 0 && std::strcmp(argv[1], "stdout") != 0)) {
        std::fputs("usage: start_without stdin|stdout PROGRAM\n", stderr);
        return 100;
    }
    const bool noInput = std::strcmp(argv[1], "stdin") == 0;
    std::string line = std::string("\"") + argv[2] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = noInput ? nullptr : ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = noInput ? ::GetStdHandle(STD_OUTPUT_HANDLE) : nullptr;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(argv[2], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process)) {
        return 100;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 100;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return static_cast<int>(status);
}
