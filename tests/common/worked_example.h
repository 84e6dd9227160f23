// The worked example deck as shipped in examples/worked, read as the program reads it: the
// tests that design from it start from the file a user gets, not from a copy of its values.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/test_support.h"
#include "core/input_deck.h"
#include "core/text_input_file.h"

namespace korv::test {

inline DeckReading workedExampleReading() {
    const std::string deck = readFile(sourceDir() + "/examples/worked/KORVENTAPSILUM.TSK");
    MemorySource source(deck);
    DeckReading reading = readDeckFrom(source, kDeckName);
    EXPECT_FALSE(reading.failure);
    return reading;
}

inline DesignInputs workedExampleInputs() {
    return workedExampleReading().inputs;
}

}  // namespace korv::test
