// Fuzz target: any bytes as an RBF file. The loader must refuse them with a
// message, and the conversion to text with it; or load them, and then they
// must stay within the loader's bounds, sort consistently, convert to the
// text the views give, which reads back as the same tree, and come back
// unchanged through the writer in both layouts.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/LoadedTree.h"
#include "halvane/MemoryFile.h"
#include "halvane/RbfAttributeFile.h"
#include "halvane/RbfWriter.h"
#include "halvane/UcsFile.h"
#include "tests/support/FakeFile.h"
#include "textin/ConvertTextToRbf.h"
#include "textout/ConvertRbfToText.h"
#include "textout/TextAttributeWriter.h"

using namespace halvane;

namespace {

using TablePtr = std::unique_ptr<IAttributeTable>;

std::optional<QuorString> load(RbfAttributeFile& file, std::string_view bytes) {
    return quorRefusal([&] {
        MemoryFile in(bytes);
        file.load(&in);
    });
}

// Takes in what the text writer writes: its size, its first and last bytes,
// and all of it while it stays small.
class TextSink : public IFile {
public:
    static constexpr size_t kKept = 64 * 1024;

    void close() override {}
    size_t read(void*, size_t, size_t) override { return 0; }
    void write(const void* buffer, size_t itemSize, size_t count) override {
        std::string_view bytes(static_cast<const char*>(buffer), itemSize * count);
        size += bytes.size();
        if (head.size() < 32) head.append(bytes.substr(0, 32 - head.size()));
        tail.append(bytes.substr(bytes.size() - std::min<size_t>(bytes.size(), 8)));
        tail.erase(0, tail.size() - std::min<size_t>(tail.size(), 8));
        if (size <= kKept)
            whole.append(bytes);
        else
            whole.clear();
    }

    uint64_t size = 0;
    std::string head, tail, whole;
};

UcsFile& ucsTable() {
    static UcsFile table;
    static const bool loaded = [] {
        const std::string entries =
            "0\tzero\n1\t\n100\tlone\rCR\n150\tcaf\xC3\xA9 \xF0\x9F\x98\x80\n"
            "4294967295\tminus one\n";
        table.loadFromMemory(entries.data(), entries.size(), u"fuzz.ucs");
        return true;
    }();
    (void)loaded;
    return table;
}

// Half the inputs are walked with the default options; the other half with
// sorting off, dots for guides and UCS comments.
bool plainOptions(std::string_view bytes) { return bytes.size() % 2 == 0; }

TextWriterSettings textSettings(std::string_view bytes) {
    TextWriterSettings settings;
    if (plainOptions(bytes)) return settings;
    settings.sortValues = false;
    settings.separator = '.';
    settings.ucsFile = &ucsTable();
    return settings;
}

// The conversion to text refuses what the loader refuses, wrapping its
// message and writing nothing.
void checkTextRefusal(std::string_view bytes, const QuorString& refusal) {
    MemoryFile in(bytes);
    TextSink out;
    try {
        convertRbfToText(&in, &out, textSettings(bytes));
        fuzzFail("a file the loader refuses converted to text");
    } catch (QuorException* e) {
        bool wrapped = e->message == QuorString(u"Cannot load input RBF") && e->line == 244 && e->previous &&
                       e->previous->message == refusal;
        delete e;
        fuzzCheck(wrapped, "a load error reaches the text conversion unwrapped");
    }
    fuzzCheck(out.size == 0, "text written for a file that does not load");
}

constexpr uint64_t kWalkedEntries = uint64_t(1) << 20;
constexpr uint64_t kWalkedText = uint64_t(64) << 20;

// The text has its header and closing line, stays within the text measure
// (without UCS comments, which that measure leaves out), and, when the tree
// can be written as text at all, reads back as the same tree.
void checkTextWalk(std::string_view bytes, const TreeFacts& facts, IAttributeTable* expected) {
    // A few bytes may stand for gigabytes of text; such trees are measured
    // above, but not written out here, so that every input runs in moments.
    if (facts.expansion > kWalkedEntries || facts.text > kWalkedText) return;
    MemoryFile in(bytes);
    TextSink out;
    if (std::optional<QuorString> refusal = quorRefusal([&] { convertRbfToText(&in, &out, textSettings(bytes)); }))
        fuzzFail("a loaded file failed to convert to text: " + refusal->toUtf8());
    fuzzCheck(out.head.starts_with("-- Made by Halvane\r\n{\r\n") && out.tail.ends_with("\n};\r\n"),
              "the text lacks its header or its closing line");
    if (plainOptions(bytes)) fuzzCheck(out.size <= facts.text + 27, "the text is larger than its measure");
    if (out.size > TextSink::kKept) return;
    // The conversion copies tables it meets again from their text written
    // before; the views walk every table.
    MemoryFile viaViews;
    {
        TextAttributeWriter writer(&viaViews, textSettings(bytes));
        writer.writeTable(expected);
        writer.finish();
    }
    fuzzCheck(viaViews.written() == out.whole, "the text differs from what the views give");
    if (!facts.textSafe) return;

    MemoryFile text(out.whole), rbf;
    if (std::optional<QuorString> refusal = quorRefusal([&] { convertTextToRbf(&text, &rbf); }))
        fuzzFail("the text written does not read back: " + refusal->toUtf8());
    RbfAttributeFile again;
    again.setSortValues(false);
    if (std::optional<QuorString> refusal = load(again, rbf.written()))
        fuzzFail("the RBF from the text written does not load: " + refusal->toUtf8());
    TablePtr root(again.getRootTable());
    expectSameTree(expected, root.get(), "text round trip", true);
}

// Writes the tree again with the writer, caching on and off, and loads the
// result. It must load: the bounds are the same for every file.
void checkNormalLayout(IAttributeTable* plainRoot, bool caching) {
    RbfWriter writer;
    writer.setCachingEnabled(caching);
    writer.initialise();
    replayTree(plainRoot, writer);
    MemoryFile out;
    writer.writeToFile(&out, false);

    RbfAttributeFile again;
    again.setSortValues(false);
    if (std::optional<QuorString> refusal = load(again, out.written()))
        fuzzFail("a file from the writer does not load: " + refusal->toUtf8());
    TablePtr root(again.getRootTable());
    expectSameTree(plainRoot, root.get(), caching ? "normal layout" : "normal layout without caching");
}

std::string canonicalBytes(IAttributeTable* root) {
    RbfWriter first, second;
    first.initialise();
    second.initialise();
    replayTree(root, first);
    first.rewriteInAltLayout(&second);
    MemoryFile out;
    second.writeToFile(&out, true);
    return out.written();
}

// The canonical layout holds the sorted tree, and writing it again from
// itself gives the same bytes.
void checkCanonicalLayout(IAttributeTable* sortedRoot) {
    std::string bytes = canonicalBytes(sortedRoot);
    RbfAttributeFile again;
    if (std::optional<QuorString> refusal = load(again, bytes))
        fuzzFail("a canonical file from the writer does not load: " + refusal->toUtf8());
    fuzzCheck(again.isCanonical(), "a canonical file without its flag");
    TablePtr root(again.getRootTable());
    expectSameTree(sortedRoot, root.get(), "canonical layout");
    fuzzCheck(canonicalBytes(root.get()) == bytes, "the canonical layout is not stable");
}

void checkFile(std::string_view bytes) {
    RbfAttributeFile sorted, plain, trickled;
    plain.setSortValues(false);
    std::optional<QuorString> refusal = load(sorted, bytes);
    fuzzCheck(refusal == load(plain, bytes), "the sort switch changed how a file loads");
    std::optional<QuorString> trickleRefusal = quorRefusal([&] {
        FakeFile in(std::string(bytes), {61});
        trickled.load(&in);
    });
    fuzzCheck(refusal.has_value() == trickleRefusal.has_value(), "a file of unknown size loads differently");
    if (refusal) {
        checkTextRefusal(bytes, *refusal);
        return;
    }

    TablePtr sortedRoot(sorted.getRootTable()), plainRoot(plain.getRootTable());
    TreeFacts facts = measureTree(plainRoot.get());
    fuzzCheck(facts.withinBounds(), "a loaded file passes its bounds");
    expectSortedTree(plainRoot.get(), sortedRoot.get());
    checkTextWalk(bytes, facts, plainOptions(bytes) ? sortedRoot.get() : plainRoot.get());
    if (!facts.knownTypes) return;
    checkNormalLayout(plainRoot.get(), true);
    checkNormalLayout(plainRoot.get(), false);
    checkCanonicalLayout(sortedRoot.get());
}

uint32_t word(std::string_view bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Most mutations break the rule that the header describes the file's exact
// size. The same bytes with the string block size set to fit, when one can,
// take the input past that first check to the deeper ones.
std::optional<std::string> withFittingBlockSize(std::string_view bytes) {
    if (bytes.size() < 32) return std::nullopt;
    uint64_t records = 32 + 8 * uint64_t(word(bytes, 12)) + 4 * uint64_t(word(bytes, 16)) +
                       12 * uint64_t(word(bytes, 20)) + 4 * uint64_t(word(bytes, 24));
    if (records > bytes.size() || bytes.size() - records == word(bytes, 28)) return std::nullopt;
    uint32_t block = static_cast<uint32_t>(bytes.size() - records);
    std::string fitted(bytes);
    for (int i = 0; i < 4; ++i) fitted[28 + i] = char(block >> (8 * i));
    return fitted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkFile(bytes);
    if (std::optional<std::string> fitted = withFittingBlockSize(bytes)) checkFile(*fitted);
    return 0;
}
