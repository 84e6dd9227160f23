// The run-time error report: its content, its bytes and the messages of its numbers. The core
// only makes reports; the program ends a run with one through support/run_end.h.
#pragma once

#include <string>
#include <string_view>

namespace korv {

// The arithmetic faults a calculation can meet.
enum class MathFault { invalid, divideByZero, overflow };

// Statement labels of the report: which kind of operation failed.
inline constexpr std::string_view kLabelOpen = ": OPEN(";
inline constexpr std::string_view kLabelRead = ": READ(";
inline constexpr std::string_view kLabelWrite = ": WRITE(";
inline constexpr std::string_view kLabelClose = ": CLOSE(";
inline constexpr std::string_view kLabelMath = ": MATH\r\n- ";

// Unit name of the console in reports.
inline constexpr std::string_view kConsoleUnit = "CON";

// Error numbers of input and output failures.
namespace errnum {
inline constexpr int kIntegerRange = 6100;
inline constexpr int kIntegerForm = 6101;
inline constexpr int kRealDoubleRange = 6102;
inline constexpr int kRealForm = 6103;
inline constexpr int kRealSingleRange = 6104;
inline constexpr int kSecondHash = 6302;
inline constexpr int kBadBase = 6303;
inline constexpr int kOpenOther = 6410;  // our choice: an open that fails for another cause
inline constexpr int kOpenInvalidName = 6412;
inline constexpr int kOpenRefused = 6414;
inline constexpr int kOpenExists = 6415;
inline constexpr int kOpenNotFound = 6416;
inline constexpr int kOpenTooMany = 6417;
inline constexpr int kWriteOther = 6420;  // our choice: a write that fails for another cause
inline constexpr int kWriteRefused = 6421;
inline constexpr int kWriteFull = 6422;
inline constexpr int kReadFailed = 6500;
inline constexpr int kEndOfFile = 6501;
inline constexpr int kRepeatBelowOne = 6502;
inline constexpr int kSecondRepeat = 6503;
inline constexpr int kConstantForNumber = 6504;
// Arithmetic faults (letter M).
inline constexpr int kMathInvalid = 6101;
inline constexpr int kMathDivideByZero = 6103;
inline constexpr int kMathOverflow = 6104;
}  // namespace errnum

struct RunTimeError {
    char letter = 'F';
    int number = 0;
    std::string_view label;
    std::string unitName;
    std::string message;
};

// The exact bytes of the report on standard error.
std::string formatRunTimeError(const RunTimeError& error);

// The message line of an input or output failure.
std::string_view ioMessage(int number);

// The report of an input or output failure with the standard message of its number.
RunTimeError ioError(int number, std::string_view label, std::string_view unitName);

// The report of an arithmetic fault; its message ends with the fault's name.
inline constexpr std::string_view kMathMessagePrefix = "floating-point error: ";
RunTimeError mathError(MathFault fault);

// An arithmetic fault's error number (6101, 6103, 6104) and name ("divide by zero").
int mathFaultNumber(MathFault fault);
std::string_view mathFaultName(MathFault fault);

}  // namespace korv
