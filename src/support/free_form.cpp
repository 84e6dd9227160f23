#include "support/free_form.h"

#include <span>
#include <string_view>

#include "support/run_time_error.h"
#include "support/value_conversion.h"

namespace korv {

namespace {

enum class Separator { comma, blank, slash };

[[noreturn]] void failRead(TextInputFile& file, int number) {
    throw ReadFailure{number, file.unitName()};
}

// Takes one byte inside a constant: an end of record is no part of its content.
int takeInside(TextInputFile& file, bool& recordEnd) {
    int c = file.takeByte();
    recordEnd = c == '\r' || c == '\n';
    if (c == '\r') {
        file.advanceRecord();
    }
    return c;
}

// Scans a character constant after its opening quote, to its closing quote; a doubled quote
// stands for one quote. Returns whether it held any character.
bool scanCharacterConstant(TextInputFile& file, int quote) {
    bool content = false;
    for (;;) {
        bool recordEnd = false;
        int c = takeInside(file, recordEnd);
        if (recordEnd) {
            continue;
        }
        if (c == quote) {
            if (file.peekByte() != quote) {
                return content;
            }
            file.takeByte();
        }
        content = true;
    }
}

// Scans a complex constant after its opening parenthesis, to its closing one. Returns whether
// anything but blanks stood between them.
bool scanComplexConstant(TextInputFile& file) {
    bool content = false;
    for (;;) {
        bool recordEnd = false;
        int c = takeInside(file, recordEnd);
        if (recordEnd || c == ' ' || c == '\t') {
            continue;
        }
        if (c == ')') {
            return content;
        }
        content = true;
    }
}

void store(TextInputFile& file, const FreeFormItem& item, const ValueText& text) {
    int error = item.real != nullptr ? text.toReal(*item.real) : text.toInteger(*item.integer);
    if (error != 0) {
        failRead(file, error);
    }
}

// The bytes that end a value's text once it has begun.
bool endsText(unsigned char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '/' || c == '*' || c == '\r' || c == '\n';
}

// Takes the rest of a begun value's text up to the byte that ends it, straight from the
// file's buffer: runs of digits in one step each, so that a text of any length is read at
// memory speed. The ending byte, and the end of the file, are left to takeByte.
void takeRestOfText(TextInputFile& file, ValueText& text) {
    for (;;) {
        std::span<const unsigned char> buffered = file.buffered();
        if (buffered.empty()) {
            return;
        }
        std::string_view bytes(reinterpret_cast<const char*>(buffered.data()), buffered.size());
        std::size_t i = 0;
        while (i < bytes.size()) {
            i += text.appendDigits(bytes.substr(i));
            if (i == bytes.size()) {
                break;
            }
            if (endsText(buffered[i])) {
                file.skipBuffered(i);
                return;
            }
            text.push_back(bytes[i++]);
        }
        file.skipBuffered(i);
    }
}

}  // namespace

void readFreeFormValues(TextInputFile& file, std::span<const FreeFormItem> items) {
    Separator last = Separator::comma;
    bool recordAdvanced = false;
    std::int64_t repeatsLeft = 0;  // further items that take the current value
    bool repeatedNull = false;
    ValueText text;  // bounded, whatever the length of the value
    ValueText repeatedText;

    for (const FreeFormItem& item : items) {
        if (repeatsLeft > 0) {
            --repeatsLeft;
            if (!repeatedNull) {
                store(file, item, repeatedText);
            }
            continue;
        }
        if (last == Separator::slash) {
            break;
        }

        text.clear();
        recordAdvanced = false;
        bool repeatGiven = false;
        bool constantSeen = false;  // a character or complex constant (an empty one is null)
        std::int32_t repeatCount = 0;
        Separator separator = Separator::blank;
        for (;;) {
            int c = file.takeByte();
            bool started = !text.empty() || repeatGiven || constantSeen;
            if (c == '\r' || c == '\n') {
                if (c == '\r') {
                    file.advanceRecord();  // a carriage return hides the rest of its record
                }
                if (started) {
                    recordAdvanced = true;
                    separator = Separator::blank;
                    break;
                }
                continue;
            }
            if (c == ' ' || c == '\t') {
                if (!started) {
                    continue;
                }
                separator = Separator::blank;
                break;
            }
            if (c == ',') {
                if (!started && last == Separator::blank) {
                    last = Separator::comma;  // a blank and a comma make one separator
                    continue;
                }
                separator = Separator::comma;
                break;
            }
            if (c == '/') {
                separator = Separator::slash;
                break;
            }
            if (c == '*') {
                if (repeatGiven) {
                    failRead(file, errnum::kSecondRepeat);
                }
                if (text.empty()) {
                    failRead(file, errnum::kRepeatBelowOne);
                }
                int error = text.toInteger(repeatCount);
                if (error != 0) {
                    failRead(file, error);
                }
                if (repeatCount < 1) {
                    failRead(file, errnum::kRepeatBelowOne);
                }
                repeatGiven = true;
                text.clear();
                continue;
            }
            if (text.empty() && !constantSeen && (c == '\'' || c == '"' || c == '(')) {
                bool content =
                    c == '(' ? scanComplexConstant(file) : scanCharacterConstant(file, c);
                if (content) {
                    failRead(file, errnum::kConstantForNumber);
                }
                constantSeen = true;
                continue;
            }
            text.push_back(static_cast<char>(c));
            takeRestOfText(file, text);
        }

        last = separator;
        bool isNull = text.empty();
        if (!isNull) {
            if (constantSeen) {
                // Text run on directly after an empty constant is no number of either kind.
                failRead(file, item.real != nullptr ? errnum::kRealForm : errnum::kIntegerForm);
            }
            store(file, item, text);
        }
        if (repeatGiven) {
            repeatsLeft = repeatCount - 1;
            repeatedNull = isNull;
            repeatedText = text;
        }
    }
    // A repeat count still pending is dropped; whatever follows the last value on its record
    // is discarded, unless the value's own end of record already moved the file on.
    if (!recordAdvanced) {
        file.advanceRecord();
    }
}

}  // namespace korv
