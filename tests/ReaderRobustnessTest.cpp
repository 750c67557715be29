// Any byte sequence is either read or refused with a QuorException*; run
// under the sanitizers this also shows that no input reads out of bounds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "tests/support/FakeFile.h"
#include "textin/ConvertTextToRbf.h"

using namespace halvane;

namespace {

// Returns true when accepted, false when refused; anything else escapes.
bool accepted(IFile& input) {
    MemoryFile output;
    try {
        convertTextToRbf(&input, &output);
        return true;
    } catch (QuorException* e) {
        // The exception is thrown by pointer, so this handler owns it and must delete it after
        // checking that it carries a message.
        EXPECT_FALSE(e->message.isEmpty());
        delete e;
        return false;
    }
}

const char* const kSeeds[] = {
    "{\n|.a: 1;\n|.b: -2.5e3f;\n|.c: \"text\";\n|.d: {\n|.|.e: true;\n|.|.f: false;\n|.};\n}\n",
    "-- comment\r\n{ $x_1: 007; y: 5e-3; z: \"\"; };\r\n",
    "{a:{b:{c:{d:1;};};};}",
};

std::string mutate(std::string text, std::mt19937& random) {
    // The array holds a zero byte in the middle, so its length comes from sizeof; subtracting 1
    // drops only the terminator.
    static const char kPieces[] = "{}:;\"-.|e+fFtr0123456789 \n\r\t#\0\xFF$_a";
    int edits = 1 + int(random() % 6);
    for (int i = 0; i < edits; ++i) {
        // The position may equal the size, which lets an insertion append; erasing and replacing
        // do nothing there.
        size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        char piece = kPieces[random() % (sizeof kPieces - 1)];
        switch (random() % 3) {
            case 0: text.insert(text.begin() + long(at), piece); break;
            case 1:
                if (at < text.size()) text.erase(at, 1 + random() % 4);
                break;
            default:
                if (at < text.size()) text[at] = piece;
                break;
        }
    }
    return text;
}

TEST(ReaderRobustness, MutatedTextIsReadOrRefused) {
    // A fixed seed gives the same inputs on each run, so a failure can be reproduced.
    std::mt19937 random(2024);
    int accepts = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = mutate(kSeeds[round % std::size(kSeeds)], random);
        MemoryFile whole(text);
        // The same text arrives in reads of 1 to 5 bytes, so tokens get split at varying places;
        // the verdict must match that for the whole text.
        FakeFile trickle(text, {1 + random() % 5});
        bool a = accepted(whole);
        EXPECT_EQ(a, accepted(trickle)) << text;
        accepts += a;
    }
    EXPECT_GT(accepts, 0) << "the mutations should leave some inputs valid";
}

TEST(ReaderRobustness, RandomBytesAreReadOrRefused) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 64, '\0');
        for (char& c : text) c = char(random());
        MemoryFile input(text);
        // Either verdict is fine here; the test fails if the refusal has an empty message or
        // something other than a QuorException* escapes.
        accepted(input);
    }
}

}  // namespace
