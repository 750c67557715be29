// Fuzz target: any bytes as an RBF file. The loader must refuse them with a
// message or load them; what loads must walk as text, sort consistently, stay
// within the expansion bound, and come back unchanged through the writer in
// both layouts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "attrlib/MemoryFile.h"
#include "attrlib/RbfAttributeFile.h"
#include "attrlib/RbfWriter.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/LoadedTree.h"
#include "fuzz/TrickleFile.h"
#include "textout/ConvertRbfToText.h"

namespace {

using TablePtr = std::unique_ptr<IAttributeTable>;

std::optional<QuorString> load(RbfAttributeFile& file, std::string_view bytes) {
    return quorRefusal([&] {
        MemoryFile in(bytes);
        file.load(&in);
    });
}

void checkTextWalk(std::string_view bytes) {
    MemoryFile in(bytes), out;
    convertRbfToText(&in, &out);
}

// Writes the tree again with the writer, caching on and off, and loads the
// result. It must load unless it exceeds the bounds for the new file's size,
// which may be smaller than the original.
void checkNormalLayout(IAttributeTable* plainRoot, const TreeFacts& facts, bool caching) {
    RbfWriter writer;
    writer.setCachingEnabled(caching);
    writer.initialise();
    replayTree(plainRoot, writer);
    MemoryFile out;
    writer.writeToFile(&out, false);

    RbfAttributeFile again;
    again.setSortValues(false);
    bool refused = load(again, out.written()).has_value();
    fuzzCheck(refused != facts.fitsFileOf(out.written().size()), "a file from the writer loads or not against its bounds");
    if (refused) return;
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
void checkCanonicalLayout(IAttributeTable* sortedRoot, const TreeFacts& facts) {
    std::string bytes = canonicalBytes(sortedRoot);
    RbfAttributeFile again;
    bool refused = load(again, bytes).has_value();
    fuzzCheck(refused != facts.fitsFileOf(bytes.size()), "a canonical file loads or not against its bounds");
    if (refused) return;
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
        TrickleFile in(bytes, 61);
        trickled.load(&in);
    });
    fuzzCheck(refusal.has_value() == trickleRefusal.has_value(), "a file of unknown size loads differently");
    checkTextWalk(bytes);
    if (refusal) return;

    TablePtr sortedRoot(sorted.getRootTable()), plainRoot(plain.getRootTable());
    TreeFacts facts = measureTree(plainRoot.get());
    fuzzCheck(facts.fitsFileOf(bytes.size()), "a loaded file passes its bounds");
    expectSortedTree(plainRoot.get(), sortedRoot.get());
    if (!facts.knownTypes) return;
    checkNormalLayout(plainRoot.get(), facts, true);
    checkNormalLayout(plainRoot.get(), facts, false);
    checkCanonicalLayout(sortedRoot.get(), facts);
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
