/*
 * Builds RBF files record by record, loads them and checks what comes out: values and their order
 * for sound files, the error text for broken ones. The bytes come from RbfBytes, whose fields a
 * test may set to values that contradict each other. They go through loadError, which reduces a
 * load to its message, through describeRbf, which prints the tree on one line, or straight into an
 * RbfAttributeFile. The sound file of everyType is shared by several tests, and its record
 * numbers, fixed by the order in which it adds things, reappear in their expected messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "halvane/RbfAttributeFile.h"
#include "halvane/RbfFormat.h"
#include "halvane/RbfLimits.h"
#include "halvane/RgdDictionary.h"
#include "tests/RandomRbf.h"
#include "tests/ThrownMessage.h"
#include "tests/TreeDump.h"
#include "tests/support/FakeFile.h"
#include "tests/support/RbfBytes.h"

using namespace halvane;

namespace {

// Gives the message of the exception that load throws, or an empty string when the file loads. The
// two kinds of input reach different size checks, with different wording: a length known
// beforehand is compared with the header at once, while otherwise the end of the data has to be
// found by reading.
std::string loadError(const std::string& bytes, bool sized = true) {
    RbfAttributeFile file;
    return thrownMessage([&] {
        if (sized) {
            MemoryFile in(bytes);
            file.load(&in);
        } else {
            // Pieces of 7 bytes fit no record size of the format, so fields get split between
            // reads.
            FakeFile in(bytes, {7});
            file.load(&in);
        }
    });
}

// Goes from the value's name hash back to text through the dictionary singleton, so it works only
// for keys the dictionary has already been given. The length is passed on because a key may hold
// zero bytes.
std::string keyOf(IAttributeValue* v) {
    uint32_t length;
    const char* text = RgdDictionary::getSingleton()->hashToAscii(v->getName(), length);
    return std::string(text, length);
}

// A sound file holding every type, an unknown type code and a nested table.
RbfBytes everyType() {
    // Numbers follow the order of the calls: keys 0 to 5, data items 0 (x) to 5 (odd), table 0 the
    // inner one and table 1 the root. The string block is 49 bytes, each entry being a 4-byte
    // length and its text: 40 for the six keys and 9 for the value, which starts at offset 40. The
    // whole file is 32 + 2*8 + 6*4 + 6*12 + 6*4 + 49 = 217 bytes.
    RbfBytes b;
    uint32_t name = b.addKey("name"), flag = b.addKey("flag"), sub = b.addKey("sub"), x = b.addKey("x"),
             y = b.addKey("y"), odd = b.addKey("odd");
    uint32_t text = b.addString("te\"xt");
    uint32_t ix = b.addItem(x, eAttributeInteger, static_cast<uint32_t>(-5));
    uint32_t iy = b.addItem(y, eAttributeFloat, std::bit_cast<uint32_t>(1.5f));
    uint32_t inner = b.addTable({ix, iy});
    uint32_t iname = b.addItem(name, eAttributeString, text);
    uint32_t iflag = b.addItem(flag, eAttributeBoolean, 1);
    uint32_t isub = b.addItem(sub, eAttributeTable, inner);
    // No attribute type has code 9. The loader accepts such an item and keeps its raw value, which
    // the dump shows as ?9.
    uint32_t iodd = b.addItem(odd, 9, 0xDEADBEEF);
    b.root = b.addTable({iname, iflag, isub, iodd});
    return b;
}

// Sorted output follows the key text; unsorted output follows the order in which the root lists
// its items. The float is printed by its bits, 3fc00000 being 1.5.
TEST(RbfLoader, ReadsEveryTypeInKeyOrder) {
    EXPECT_EQ(describeRbf(everyType().bytes(), true),
              "{flag: true; name: \"te\"xt\"; odd: ?9; sub: {x: -5; y: f:3fc00000}}");
    EXPECT_EQ(describeRbf(everyType().bytes(), false),
              "{name: \"te\"xt\"; flag: true; sub: {x: -5; y: f:3fc00000}; odd: ?9}");
}

// The layout that the library names in RbfFormat.h against the test
// builder's bytes, which it lays out by its own numbers: one record of each
// kind, every field holding a different value.
TEST(RbfLoader, LayoutConstantsMatchTheBuilder) {
    RbfBytes b;
    b.flags = 1;
    b.root = 0x01020304;
    // The count comes first, then the first index entry. These records refer to nothing that
    // exists, which does no harm because the bytes are compared and not loaded.
    b.tables.push_back({0x11121314, 0x15161718});
    b.index.push_back(0x21222324);
    b.data.push_back({0x31323334, 0x35363738, 0x393A3B3C});
    b.keys.push_back(0x41424344);
    b.addString("text");
    const std::string bytes = b.bytes();
    // Reads a little-endian number by starting at its highest byte. The cast keeps bytes above
    // 0x7F from being sign-extended into the result, and at() throws if an offset runs past the
    // file.
    auto le = [&](size_t at, int size) {
        uint32_t v = 0;
        for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes.at(at + i));
        return v;
    };

    // The length is taken from the array's size, so this also fails if the constant gains a
    // terminating zero.
    EXPECT_EQ(bytes.substr(kRbfSignatureAt, sizeof kRbfSignature), b.signature);
    EXPECT_EQ(le(kRbfVersionAt, 2), b.version);
    EXPECT_EQ(kRbfVersion, b.version);
    EXPECT_EQ(le(kRbfFlagsAt, 2), kRbfFlagCanonical);
    EXPECT_EQ(le(kRbfRootAt, 4), 0x01020304u);
    EXPECT_EQ(le(kRbfTableCountAt, 4), 1u);
    EXPECT_EQ(le(kRbfIndexCountAt, 4), 1u);
    EXPECT_EQ(le(kRbfDataCountAt, 4), 1u);
    EXPECT_EQ(le(kRbfKeyCountAt, 4), 1u);
    EXPECT_EQ(le(kRbfStringBytesAt, 4), 8u);

    // From here the offset walks the sections in file order: tables, index, data, keys, strings.
    // Since there is one record in each, adding a record's size lands on the next section, and the
    // last check shows that nothing is left over.
    size_t at = kRbfHeaderSize;
    EXPECT_EQ(le(at, 4), 0x11121314u);
    EXPECT_EQ(le(at + kRbfTableFirstIndexAt, 4), 0x15161718u);
    at += kRbfTableSize;
    EXPECT_EQ(le(at, 4), 0x21222324u);
    at += kRbfIndexSize;
    EXPECT_EQ(le(at, 4), 0x31323334u);
    EXPECT_EQ(le(at + kRbfDataTypeAt, 4), 0x35363738u);
    EXPECT_EQ(le(at + kRbfDataValueAt, 4), 0x393A3B3Cu);
    at += kRbfDataSize;
    EXPECT_EQ(le(at, 4), 0x41424344u);
    at += kRbfKeySize;
    EXPECT_EQ(le(at, 4), 4u);
    EXPECT_EQ(bytes.substr(at + kRbfStringLengthSize), "text");
    EXPECT_EQ(at + kRbfStringLengthSize + 4, bytes.size());

    // The type codes as files hold them.
    EXPECT_EQ((std::vector<uint32_t>{eAttributeString, eAttributeBoolean, eAttributeTable, eAttributeFloat,
                                     eAttributeInteger}),
              (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

TEST(RbfLoader, ValueAccessorsAndWrongTypes) {
    RbfAttributeFile file;
    std::string bytes = everyType().bytes();
    MemoryFile in(bytes);
    file.load(&in);
    EXPECT_EQ(file.getTableCount(), 2u);
    EXPECT_EQ(file.getDataCount(), 6u);
    EXPECT_EQ(file.getKeyCount(), 6u);
    EXPECT_FALSE(file.isCanonical());
    // Set after the load, this still decides the order in which the tables opened below hand out
    // their children: flag, name, odd, sub. Positions therefore differ from data item numbers;
    // child 0 is data item 3.
    file.setSortValues(true);
    std::unique_ptr<IAttributeTable> root(file.getRootTable());
    EXPECT_EQ(root->getTableNumber(), 1u);
    std::unique_ptr<IAttributeValue> flag(root->getChild(0)), name(root->getChild(1)), odd(root->getChild(2));

    uint32_t length;
    const char* flagText = flag->getNameText(length);
    EXPECT_EQ(std::string(flagText, length), "flag");
    EXPECT_EQ(flag->getName(), RgdDictionary::getSingleton()->asciiToHash("flag", 4));
    EXPECT_EQ(flag->getDataNumber(), 3u);
    EXPECT_STREQ(flag->getTypeName(), "boolean");
    EXPECT_STREQ(odd->getTypeName(), "unknown");
    EXPECT_EQ(odd->getRawValue(), 0xDEADBEEFu);
    // The string is a view of the loaded bytes: the same place every time.
    uint32_t again;
    // On two char pointers EXPECT_EQ compares addresses, not text, which is what is wanted here.
    EXPECT_EQ(name->getValueString(length), name->getValueString(again));
    EXPECT_EQ(length, 5u);

    EXPECT_EQ(thrownMessage([&] { name->getValueInteger(); }), "data item 2 is of type string, not integer");
    EXPECT_EQ(thrownMessage([&] { flag->getValueString(length); }), "data item 3 is of type boolean, not string");
    EXPECT_EQ(thrownMessage([&] { odd->getValueTable(); }), "data item 5 is of type unknown, not table");
    EXPECT_EQ(thrownMessage([&] { odd->getValueTableNumber(); }), "data item 5 is of type unknown, not table");
    EXPECT_EQ(thrownMessage([&] { odd->getValueFloat(); }), "data item 5 is of type unknown, not float");
    EXPECT_EQ(thrownMessage([&] { name->getValueBoolean(); }), "data item 2 is of type string, not boolean");
    // Children count from 0, so with four of them 4 is the first number refused.
    EXPECT_EQ(thrownMessage([&] { root->getChild(4); }), "table 1 has 4 children, so no child 4");
}

TEST(RbfLoader, NothingIsVisibleBeforeOrAfterAFailedLoad) {
    RbfAttributeFile file;
    EXPECT_EQ(thrownMessage([&] { file.getRootTable(); }), "no RBF file is loaded");
    std::string goodFile = everyType().bytes();
    MemoryFile good(goodFile);
    file.load(&good);
    std::string shortFile = "RBF";
    MemoryFile bad(shortFile);
    // Three bytes cannot hold the header. The failure must also drop the file loaded before it, or
    // the table count below would still be 2.
    EXPECT_NE(thrownMessage([&] { file.load(&bad); }), "");
    EXPECT_EQ(file.getTableCount(), 0u);
    EXPECT_EQ(thrownMessage([&] { file.getRootTable(); }), "no RBF file is loaded");
    EXPECT_EQ(thrownMessage([&] { file.load(nullptr); }), "no file to load RBF from");
}

TEST(RbfLoader, SortsByKeyBytesWithTiesInFileOrder) {
    // The keys test three points of the order. Bytes compare as unsigned, so 0xC3 comes after "z";
    // a prefix comes before the longer key; and equal text ties even under different key numbers.
    // Items 2, 5 and 6 use keys 2, 5 and 2, so breaking ties by key number would give 2, 6, 5.
    RbfBytes b;
    uint32_t high = b.addKey("\xC3\xA9"), z = b.addKey("z"), a = b.addKey("a"), ab = b.addKey("ab"),
             empty = b.addKey(""), a2 = b.addKey("a");  // a second key with the text "a"
    b.root = b.addTable({b.addItem(high, eAttributeInteger, 1), b.addItem(a, eAttributeInteger, 2),
                         b.addItem(z, eAttributeInteger, 3), b.addItem(ab, eAttributeInteger, 4),
                         b.addItem(a2, eAttributeInteger, 5), b.addItem(a, eAttributeInteger, 6),
                         b.addItem(empty, eAttributeInteger, 7)});
    EXPECT_EQ(describeRbf(b.bytes(), true), "{: 7; a: 2; a: 5; a: 6; ab: 4; z: 3; \xC3\xA9: 1}");
    EXPECT_EQ(describeRbf(b.bytes(), false), "{\xC3\xA9: 1; a: 2; z: 3; ab: 4; a: 5; a: 6; : 7}");
}

TEST(RbfLoader, SharedAndOverlappingRunsSortPerTable) {
    RbfBytes b;
    uint32_t kc = b.addKey("c"), kb = b.addKey("b"), ka = b.addKey("a"), kt = b.addKey("t"), ku = b.addKey("u");
    // Sorting table 0 in place would turn this run into a b c, and table 1, which starts at entry
    // 1, would then list b c in place of b a. Overlapping runs therefore have to be sorted apart
    // from the shared index.
    b.index = {b.addItem(kc, eAttributeInteger, 1), b.addItem(kb, eAttributeInteger, 2),
               b.addItem(ka, eAttributeInteger, 3)};
    b.tables.push_back({3, 0});  // c b a
    b.tables.push_back({2, 1});  // b a, overlapping the run above
    b.tables.push_back({3, 0});  // the same run as table 0
    uint32_t t0 = b.addItem(kt, eAttributeTable, 0), t1 = b.addItem(ku, eAttributeTable, 1),
             t2 = b.addItem(kt, eAttributeTable, 2);
    b.root = b.addTable({t1, t0, t2, t0});
    EXPECT_EQ(describeRbf(b.bytes(), true),
              "{t: {a: 3; b: 2; c: 1}; t: {a: 3; b: 2; c: 1}; t: {a: 3; b: 2; c: 1}; u: {a: 3; b: 2}}");
    EXPECT_EQ(describeRbf(b.bytes(), false),
              "{u: {b: 2; a: 3}; t: {c: 1; b: 2; a: 3}; t: {c: 1; b: 2; a: 3}; t: {c: 1; b: 2; a: 3}}");
}

// Runs laid out in another order than their tables', without overlapping,
// one of them shared by two tables: each is sorted once, in place.
TEST(RbfLoader, RunsOutOfTableOrderSortInPlace) {
    RbfBytes b;
    uint32_t kc = b.addKey("c"), kb = b.addKey("b"), ka = b.addKey("a"), kt = b.addKey("t"), ku = b.addKey("u"),
             kv = b.addKey("v");
    uint32_t c1 = b.addItem(kc, eAttributeInteger, 1), b2 = b.addItem(kb, eAttributeInteger, 2),
             a3 = b.addItem(ka, eAttributeInteger, 3);
    // Entries 0 and 1 belong to table 1, entries 2 to 4 to tables 0 and 3, and the root's own run
    // is appended from entry 5.
    b.index = {b2, a3, c1, a3, b2};
    b.tables.push_back({3, 2});  // c a b, after the run of table 1
    b.tables.push_back({2, 0});  // b a
    b.tables.push_back({0, 0});  // empty
    b.tables.push_back({3, 2});  // the same run as table 0
    b.root = b.addTable({b.addItem(kv, eAttributeTable, 2), b.addItem(ku, eAttributeTable, 1),
                         b.addItem(kt, eAttributeTable, 0), b.addItem(kt, eAttributeTable, 3)});
    EXPECT_EQ(describeRbf(b.bytes(), true), "{t: {a: 3; b: 2; c: 1}; t: {a: 3; b: 2; c: 1}; u: {a: 3; b: 2}; v: {}}");
    EXPECT_EQ(describeRbf(b.bytes(), false), "{v: {}; u: {b: 2; a: 3}; t: {c: 1; a: 3; b: 2}; t: {c: 1; a: 3; b: 2}}");
}

// Reading the tree directly must give what the views give, children in the
// same order, whether the loader sorted the runs in place or each table
// sorts its own (overlapping runs).
TEST(RbfLoader, TreeReadsWhatTheViewsRead) {
    int overlapping = 0;
    // The seed alone decides the file, so the one named in a failure is enough to reproduce it.
    for (uint32_t seed = 0; seed < 400; ++seed) {
        RbfBytes b = randomRbf(seed);
        std::string bytes = b.bytes();
        for (bool sort : {true, false}) {
            RbfAttributeFile file;
            file.setSortValues(sort);
            MemoryFile in(bytes);
            file.load(&in);
            std::unique_ptr<IAttributeTable> root(file.getRootTable());
            ASSERT_EQ(dumpTree(file.getTree()), dumpTree(*root)) << "seed " << seed << " sort " << sort;
        }
        // Counts tables whose run starts before that of the table numbered one lower. The minimum
        // checked after the loop ensures that the comparison has also met files whose runs do not
        // simply follow table order.
        for (size_t t = 1; t < b.tables.size(); ++t) overlapping += b.tables[t].first < b.tables[t - 1].first;
    }
    EXPECT_GT(overlapping, 50);
    RbfAttributeFile empty;
    EXPECT_EQ(thrownMessage([&] { empty.getTree(); }), "no RBF file is loaded");
}

TEST(RbfLoader, ReadsAFileOfUnknownSizeInPieces) {
    RbfBytes b;
    std::vector<uint32_t> items;
    for (uint32_t i = 0; i < 20000; ++i) items.push_back(b.addItem(b.addKey("k" + std::to_string(i)), 4, i));
    b.root = b.addTable(items);
    b.flags = 1;
    std::string bytes = b.bytes();
    // Above this size the file takes more than 64 pieces of 4093 bytes. As 4093 is odd, the pieces
    // also end at varying places within the 4-byte fields.
    ASSERT_GT(bytes.size(), 256u * 1024);
    RbfAttributeFile file;
    FakeFile in(bytes, {4093});
    file.load(&in);
    EXPECT_TRUE(file.isCanonical());
    std::unique_ptr<IAttributeTable> root(file.getRootTable());
    ASSERT_EQ(root->getChildCount(), 20000u);
    std::unique_ptr<IAttributeValue> first(root->getChild(0));
    EXPECT_EQ(keyOf(first.get()), "k0");
}

TEST(RbfLoader, NestingBound) {
    // The bound is inclusive: 1024 tables in a chain load, and one more is refused. The chain is
    // built from the innermost table up, so table 0 is the deepest and table 1024 the root.
    EXPECT_EQ(loadError(rbfTableChain(kRbfMaxDepth, 1).bytes()), "");
    EXPECT_EQ(loadError(rbfTableChain(kRbfMaxDepth + 1, 1).bytes()),
              "tables nest more than 1024 levels deep: table 0 (through data item 0) lies too far below table 1024");
}

// The writer lists a table's children before it (normal layout) or after it
// (canonical); any other order is sound too. The bounds hold, and the tree
// loads, whatever the order.
TEST(RbfLoader, TablesInAnyOrder) {
    // Table t holds table t + 1 through data item t, and the last table is empty, so a table's
    // number is its distance from the root. This is the reverse of the chain in NestingBound.
    auto rootFirst = [](uint32_t levels) {
        RbfBytes b;
        uint32_t key = b.addKey("t");
        for (uint32_t t = 0; t + 1 < levels; ++t) b.addTable({b.addItem(key, eAttributeTable, t + 1)});
        b.addTable({});
        b.root = 0;
        return b;
    };
    EXPECT_EQ(loadError(rootFirst(kRbfMaxDepth).bytes()), "");
    EXPECT_EQ(loadError(rootFirst(kRbfMaxDepth + 1).bytes()),
              "tables nest more than 1024 levels deep: table 1024 (through data item 1023) lies too far below table 0");

    // Each holds the table named, the innermost an integer.
    auto inOrder = [](std::vector<int> holds, uint32_t root) {
        RbfBytes b;
        uint32_t key = b.addKey("k");
        for (int held : holds)
            b.addTable({held < 0 ? b.addItem(key, eAttributeInteger, 1) : b.addItem(key, eAttributeTable, held)});
        b.root = root;
        return b;
    };
    // The walks from the root are 0, 3, 2, 1, then 3, 1, 2, 0, then 2, 1, 3, 0, so table numbers
    // both rise and fall on the way down. In the last case below, 3 leads to 1, 1 to 2 and 2 back
    // to 1.
    EXPECT_EQ(describeRbf(inOrder({3, -1, 1, 2}, 0).bytes(), true), "{k: {k: {k: {k: 1}}}}");
    EXPECT_EQ(describeRbf(inOrder({-1, 2, 0, 1}, 3).bytes(), true), "{k: {k: {k: {k: 1}}}}");
    EXPECT_EQ(describeRbf(inOrder({-1, 3, 1, 0}, 2).bytes(), true), "{k: {k: {k: {k: 1}}}}");
    EXPECT_EQ(loadError(inOrder({-1, 2, 1, 1}, 3).bytes()),
              "table 1 contains itself by way of table 2 (through data item 2)");
}

TEST(RbfLoader, ExpansionBound) {
    // The bound is the same for every file, as the writer honours it: 18
    // million entries from a few hundred bytes pass; 286 million do not.
    // (2^41 from a deep chain stand for too much text first.)
    EXPECT_EQ(loadError(rbfTableChain(7, 16).bytes()), "");
    // Eight tables make seven levels of 16 entries. The deepest level alone comes to 16^7 =
    // 268435456, exactly the limit, and the levels above it carry the total past it.
    std::string message = loadError(rbfTableChain(8, 16).bytes());
    EXPECT_EQ(message,
              "table 7 expands to more than 268435456 entries when walked in full, the limit for any RBF file");
    // Searching backwards from position 0 tests for a prefix. The rest of the message is left open
    // because more than one bound is exceeded.
    EXPECT_EQ(loadError(rbfTableChain(41, 2).bytes()).rfind("table ", 0), 0u);

    // Many tables listing the same long run cost the check, not the output.
    RbfBytes wide;
    uint32_t item = wide.addItem(wide.addKey("k"), eAttributeInteger, 0);
    // 3000 tables of 4096 entries list 12288000 in total, although the index holds just 4096.
    wide.index.assign(4096, item);
    wide.tables.assign(3000, RbfBytes::Table{4096, 0});
    EXPECT_NE(loadError(wide.bytes()).find("the tables list more than "), std::string::npos);
}

TEST(RbfLoader, TextBound) {
    // A thousand levels above a table shared eight million times: few
    // entries by the expansion bound, but 32 gigabytes of guide characters as
    // text. The shared table alone loads.
    RbfBytes deep;
    uint32_t key = deep.addKey("t");
    uint32_t below = deep.addTable({deep.addItem(key, eAttributeInteger, 7)});
    // Each level doubles the uses of the one below, giving 2^23 = 8388608 of the innermost table
    // and about 25 million entries in full, well under the expansion bound.
    for (int level = 0; level < 23; ++level) {
        uint32_t item = deep.addItem(key, eAttributeTable, below);
        below = deep.addTable({item, item});
    }
    deep.root = below;
    EXPECT_EQ(loadError(deep.bytes()), "");
    // One table, 23 doublings and these 1000 levels make 1024, the deepest nesting allowed, so the
    // refusal has to come from the text bound and not from the depth.
    for (int level = 0; level < 1000; ++level) below = deep.addTable({deep.addItem(key, eAttributeTable, below)});
    deep.root = below;

    // One long string held by every leaf of a tree of 262144.
    RbfBytes wide;
    key = wide.addKey("s");
    // 65536 characters in 2^18 leaves are 2^34 bytes, exactly the limit before keys or anything
    // else is written. The entries number under 800000, so the expansion bound stays out of it.
    below = wide.addTable({wide.addItem(key, eAttributeString, wide.addString(std::string(65536, '"')))});
    for (int level = 0; level < 18; ++level) {
        uint32_t item = wide.addItem(key, eAttributeTable, below);
        below = wide.addTable({item, item});
    }
    wide.root = below;

    for (const RbfBytes& bomb : {deep, wide}) {
        std::string message = loadError(bomb.bytes());
        EXPECT_NE(message.find(" stands for more than 17179869184 bytes of text when written in full, the limit for "
                               "any RBF file"),
                  std::string::npos)
            << message;
    }

    // What caching makes of a long string repeated a hundred thousand times
    // still loads.
    RbfBytes repeated;
    // 100000 times 1024 is about 102 million characters, far below the 17179869184 allowed.
    uint32_t item =
        repeated.addItem(repeated.addKey("s"), eAttributeString, repeated.addString(std::string(1024, 'x')));
    repeated.addTable(std::vector<uint32_t>(100000, item));
    EXPECT_EQ(loadError(repeated.bytes()), "");
}

// One way to spoil the file of everyType. The change is made to the builder and not to finished
// bytes, so counts and sizes in the header follow it, unless the case overrides one of them, as
// "size" does with blockSize.
struct BrokenCase {
    const char* name;
    std::function<void(RbfBytes&)> breakIt;
    std::string message;
};

TEST(RbfLoader, RefusesEachBrokenRecord) {
    const BrokenCase cases[] = {
        {"signature", [](RbfBytes& b) { b.signature = "RBX\x1A"; }, "not an RBF file: the signature is wrong"},
        {"version", [](RbfBytes& b) { b.version = 2; }, "the file is RBF version 2, but only version 1 can be read"},
        {"flags", [](RbfBytes& b) { b.flags = 3; },
         "the header's flags are 3, but only bit 0 (the canonical layout) is known"},
        {"size", [](RbfBytes& b) { b.blockSize = 200; },
         "the file is 217 bytes long, but its header describes 368 bytes"},
        {"no tables",
         [](RbfBytes& b) {
             // The root number stays 1, so the check for an empty file has to come before the
             // range check on the root.
             b.tables.clear();
             b.index.clear();
         },
         "the file holds no tables, so it has no root table"},
        {"root", [](RbfBytes& b) { b.root = 2; }, "the root is table 2, but the file holds 2 tables"},
        {"children range", [](RbfBytes& b) { b.tables[0].first = 5; },
         "table 0 lists 2 children from index entry 5, but the index holds 6 entries"},
        {"index entry", [](RbfBytes& b) { b.index[3] = 6; },
         "index entry 3 refers to data item 6, but the file holds 6 data items"},
        {"entry length", [](RbfBytes& b) { b.block[0] = 100; },
         "the string entry at offset 0 claims 100 bytes, but only 45 bytes of the string block follow its length"},
        {"block tail", [](RbfBytes& b) { b.block += "ab"; },
         "the string block (51 bytes) ends inside the length of the string entry at offset 49"},
        {"key offset", [](RbfBytes& b) { b.keys[2] = 49; },
         "key 2 refers to offset 49 of the string block, but the block holds 49 bytes"},
        {"key inside entry", [](RbfBytes& b) { b.keys[2] = 1; },
         "key 2 refers to offset 1 of the string block, which is not the start of a string entry"},
        {"data key", [](RbfBytes& b) { b.data[4].key = 6; }, "data item 4 refers to key 6, but the file holds 6 keys"},
        {"string value", [](RbfBytes& b) { b.data[2].value = 1000; },
         "data item 2 refers to offset 1000 of the string block, but the block holds 49 bytes"},
        {"string inside entry", [](RbfBytes& b) { b.data[2].value = 1; },
         "data item 2 refers to offset 1 of the string block, which is not the start of a string entry"},
        {"boolean", [](RbfBytes& b) { b.data[3].value = 2; },
         "data item 3 is a boolean of value 2, but a boolean is 0 or 1"},
        {"table value", [](RbfBytes& b) { b.data[4].value = 99; },
         "data item 4 refers to table 99, but the file holds 2 tables"},
        {"contains itself", [](RbfBytes& b) { b.data[4].value = 1; }, "table 1 contains itself (through data item 4)"},
        {"two-table cycle",
         [](RbfBytes& b) {
             // Item 0 is a child of table 0, which the root, table 1, holds through item 4.
             // Pointing it at table 1 closes the loop.
             b.data[0] = {2, eAttributeTable, 1};
         },
         "table 1 contains itself by way of table 0 (through data item 0)"},
    };
    for (const BrokenCase& c : cases) {
        RbfBytes b = everyType();
        c.breakIt(b);
        EXPECT_EQ(loadError(b.bytes()), c.message) << c.name;
        // Without a known size only the refusal is compared, since size errors are worded
        // differently there.
        EXPECT_EQ(loadError(b.bytes(), false).empty(), c.message.empty()) << c.name;
    }
}

TEST(RbfLoader, NamesTheRecordInALargerFile) {
    RbfBytes b;
    uint32_t key = b.addKey("k");
    for (int i = 0; i < 18; ++i) b.addItem(key, eAttributeInteger, 0);
    for (int i = 0; i < 12; ++i) b.addTable({});
    // No table lists this item, yet it is refused: records are checked whether or not the root
    // leads to them.
    b.data[17] = {key, eAttributeTable, 99};
    EXPECT_EQ(loadError(b.bytes()), "data item 17 refers to table 99, but the file holds 12 tables");
}

TEST(RbfLoader, RefusesShortAndOverlongFiles) {
    std::string good = everyType().bytes();
    EXPECT_EQ(loadError(good.substr(0, 10)), "the file holds 10 bytes, too few for the 32-byte RBF header");
    EXPECT_EQ(loadError(""), "the file holds 0 bytes, too few for the 32-byte RBF header");
    EXPECT_EQ(loadError(good.substr(0, 100), false),
              "the file is truncated: its header describes 217 bytes, but it holds only 100");
    EXPECT_EQ(loadError(good + "x", false), "the file goes on past the 217 bytes that its header describes");
    // Every proper prefix must fail, even lengths with the size known and odd ones without it.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_NE(loadError(good.substr(0, n), n % 2 == 0), "") << n;

    // 40 bytes claiming 4 billion tables are refused before anything that
    // size is allocated (the sanitizer build would report the attempt).
    RbfBytes huge;
    // The described size is 32 + 4294967295*8 + 8 = 34359738400 bytes. In 32-bit arithmetic it
    // would wrap to 32, so the sum needs a wider type.
    huge.tableCount = 0xFFFFFFFFu;
    huge.block = "12345678";
    std::string claim = huge.bytes();
    ASSERT_EQ(claim.size(), 40u);
    EXPECT_EQ(loadError(claim), "the file is 40 bytes long, but its header describes 34359738400 bytes");
    EXPECT_EQ(loadError(claim, false),
              "the file is truncated: its header describes 34359738400 bytes, but it holds only 40");
}

// Random damage to a sound file must end in a refusal or in a file whose
// every value can be read; the sanitizer build checks the reads.
TEST(RbfLoader, SurvivesRandomDamage) {
    const std::string good = everyType().bytes();
    // A fixed seed makes the damage the same in each run.
    std::mt19937 random(12345);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        int hits = 1 + random() % 4;
        for (int h = 0; h < hits; ++h) {
            size_t at = random() % bytes.size();
            // One time in three a single bit is flipped, otherwise the byte is replaced. Small
            // changes are likelier to leave a file that still loads.
            bytes[at] = static_cast<char>(random() % 3 == 0 ? bytes[at] ^ (1 << random() % 8) : random() % 256);
        }
        for (bool sort : {true, false}) {
            try {
                // Loading is not enough here: printing the tree is what reads the values of a file
                // that was accepted.
                describeRbf(bytes, sort);
                ++loaded;
            } catch (QuorException* e) {
                // The exception is thrown as a pointer, so the catcher has to free it.
                delete e;
            }
        }
    }
    // If all the damaged files were refused, the reads of accepted ones would have gone untested.
    EXPECT_GT(loaded, 0);
}

}  // namespace
