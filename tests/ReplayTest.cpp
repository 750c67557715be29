/*
 * Checks replay by playing the root entries of small hand-built RBF files into a builder. A
 * recording builder shows the exact order of calls, and a real writer shows that the result holds
 * the same tree as the input. The helpers load from memory, and replay failures come back as text,
 * with an empty string for success.
 */
#include "halvane/Replay.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>

#include "halvane/MemoryFile.h"
#include "halvane/RbfWriter.h"
#include "halvane/Tree.h"
#include "tests/RecordingBuilder.h"
#include "tests/ThrownMessage.h"
#include "tests/TreeDump.h"
#include "tests/support/RbfBytes.h"

using namespace halvane;

namespace {

// Loads `bytes` in file order and replays the root's entries.
std::string replayed(const std::string& bytes, IAttributeBuilder& builder) {
    MemoryFile in(bytes);
    // Sorting is off so that the expected call strings can follow the order in which the entries
    // were added. The loaded file has to stay alive while its root view is replayed.
    LoadedRbf file = LoadedRbf::load(in, {.sortValues = false});
    return thrownMessage([&] { halvane::replay(file.root().view(), builder); });
}

// Uses the default load options rather than file order, and both sides of a comparison go through
// it.
std::string sortedDump(const std::string& bytes) {
    MemoryFile in(bytes);
    return dumpTree(LoadedRbf::load(in).root().view());
}

// Every known type, and one table that two entries share.
RbfBytes everyKnownType() {
    RbfBytes b;
    uint32_t s = b.addKey("s"), f = b.addKey("f"), t = b.addKey("t"), i = b.addKey("i"), x = b.addKey("x");
    // Item values are raw 32-bit words, so -5 and 1.5f are passed as their bit patterns.
    uint32_t inner = b.addTable({b.addItem(i, eAttributeInteger, static_cast<uint32_t>(-5)),
                                 b.addItem(x, eAttributeFloat, std::bit_cast<uint32_t>(1.5f))});
    b.root = b.addTable({b.addItem(s, eAttributeString, b.addString("a\"b")), b.addItem(t, eAttributeTable, inner),
                         b.addItem(f, eAttributeBoolean, 0), b.addItem(t, eAttributeTable, inner)});
    return b;
}

}  // namespace

// The shared table is pushed and popped twice, and the index that follows is whatever popTable
// returned: table(0), then table(1), though the file holds one inner table.
TEST(Replay, PlaysEveryEntryDepthFirstAndASharedTableAtEachPlace) {
    RecordingBuilder calls;
    EXPECT_EQ(replayed(everyKnownType().bytes(), calls), "");
    EXPECT_EQ(calls.calls,
              "key(s) str(a\"b) set "
              "key(t) push key(i) int(-5) set key(x) float(3fc00000) set pop table(0) set "
              "key(f) bool(false) set "
              "key(t) push key(i) int(-5) set key(x) float(3fc00000) set pop table(1) set");
}

TEST(Replay, IntoAWriterGivesTheFileBack) {
    const std::string original = everyKnownType().bytes();
    RbfWriter writer;
    writer.initialise();
    // Replay plays the root's entries but not the root itself, so the caller opens that table
    // first and afterwards makes the popped index the outermost value.
    writer.pushTable();
    EXPECT_EQ(replayed(original, writer), "");
    writer.setValueTable(writer.popTable());
    MemoryFile out;
    writer.writeToFile(&out, false);

    EXPECT_EQ(sortedDump(out.written()), sortedDump(original));
}

// Entries before the bad one have already been played, and so has the bad entry's key: nothing is
// rolled back, and no value or set follows key(odd).
TEST(Replay, RefusesATypeItDoesNotKnowNamingTheKey) {
    RbfBytes b;
    uint32_t odd = b.addKey("odd");
    b.root = b.addTable({b.addItem(b.addKey("n"), eAttributeInteger, 1), b.addItem(odd, 9, 0)});
    RecordingBuilder calls;
    EXPECT_EQ(replayed(b.bytes(), calls), "Entry odd has a value of unknown type code 9");
    EXPECT_EQ(calls.calls, "key(n) int(1) set key(odd)");
}
