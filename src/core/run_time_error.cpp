#include "core/run_time_error.h"

namespace korv {

std::string formatRunTimeError(const RunTimeError& error) {
    std::string out = "\r\nrun-time error ";
    out += error.letter;
    out += std::to_string(error.number);
    out += error.label;
    if (error.label != kLabelMath) {
        out += error.unitName;
        out += error.message.empty() ? ")\r\n" : ")\r\n- ";
    }
    out += error.message;
    out += "\r\n";
    return out;
}

std::string_view ioMessage(int number) {
    switch (number) {
        case errnum::kIntegerRange:
            return "integer value outside the range -2147483648 to 2147483647";
        case errnum::kIntegerForm:
            return "invalid integer value";
        case errnum::kRealDoubleRange:
            return "real value beyond the double-precision range";
        case errnum::kRealForm:
            return "invalid real value";
        case errnum::kRealSingleRange:
            return "real value beyond the single-precision range";
        case errnum::kSecondHash:
            return "second # in an integer value";
        case errnum::kBadBase:
            return "integer base outside 2 to 36";
        case errnum::kOpenOther:
            return "file cannot be opened";
        case errnum::kOpenInvalidName:
            return "invalid file name or open argument";
        case errnum::kOpenRefused:
            return "access to the file refused";
        case errnum::kOpenExists:
            return "file to be created already exists";
        case errnum::kOpenNotFound:
            return "file or directory not found";
        case errnum::kOpenTooMany:
            return "too many open files";
        case errnum::kWriteOther:
            return "write failed";
        case errnum::kWriteRefused:
            return "write not permitted";
        case errnum::kWriteFull:
            return "device full";
        case errnum::kReadFailed:
            return "read failed";
        case errnum::kEndOfFile:
            return "end of file";
        case errnum::kRepeatBelowOne:
            return "repeat count below 1";
        case errnum::kSecondRepeat:
            return "second repeat count for one value";
        case errnum::kConstantForNumber:
            return "character or complex constant for a numeric item";
        default:
            return "input or output failure";
    }
}

int mathFaultNumber(MathFault fault) {
    switch (fault) {
        case MathFault::invalid:
            return errnum::kMathInvalid;
        case MathFault::divideByZero:
            return errnum::kMathDivideByZero;
        case MathFault::overflow:
            return errnum::kMathOverflow;
    }
    return errnum::kMathInvalid;
}

std::string_view mathFaultName(MathFault fault) {
    switch (fault) {
        case MathFault::invalid:
            return "invalid";
        case MathFault::divideByZero:
            return "divide by zero";
        case MathFault::overflow:
            return "overflow";
    }
    return "invalid";
}

RunTimeError mathError(MathFault fault) {
    RunTimeError error;
    error.letter = 'M';
    error.label = kLabelMath;
    error.number = mathFaultNumber(fault);
    error.message = std::string(kMathMessagePrefix) + std::string(mathFaultName(fault));
    return error;
}

RunTimeError ioError(int number, std::string_view label, std::string_view unitName) {
    RunTimeError error;
    error.letter = 'F';
    error.number = number;
    error.label = label;
    error.unitName = std::string(unitName);
    error.message = std::string(ioMessage(number));
    return error;
}

}  // namespace korv
