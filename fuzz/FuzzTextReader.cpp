// Fuzz target: any bytes as a text attribute file. In each writer setting,
// the conversion must store exactly the tree that an independent reading of
// the grammar finds (TextModel.h), and the RBF it writes must load back as
// that tree; or it must refuse the bytes with the message that reading
// predicts. One setting runs the writer on a second thread, with blocks of
// calls so small that every few calls cross between the threads.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/TextModel.h"
#include "halvane/MemoryFile.h"
#include "halvane/RbfAttributeFile.h"
#include "tests/support/FakeFile.h"
#include "textin/ConvertTextToRbf.h"

using namespace halvane;

namespace {

// One way to run the converter. The name only prefixes failure messages, so that an abort tells
// which row of the table below it came from; threads comes last with a default, so rows that leave
// it out run with one.
struct Setting {
    bool cacheData, canonical, trickle;
    const char* name;
    uint32_t threads = 1;
};

constexpr Setting kSettings[] = {
    {true, false, false, "caching on"},
    {false, false, true, "caching off, input in small pieces"},
    {false, true, false, "canonical layout"},
    {true, false, true, "caching on, input in small pieces, two threads", 2},
};

// Maps each byte to one unit without decoding UTF-8. The cast matters where char is signed: byte
// 0xE9 becomes 0x00E9, and would become 0xFFE9 without it.
std::u16string widen(std::string_view bytes) {
    std::u16string units;
    for (char c : bytes) units.push_back(static_cast<unsigned char>(c));
    return units;
}

std::u16string decimal(int32_t n) {
    std::string digits = std::to_string(n);
    return widen(digits);
}

[[noreturn]] void failWith(const Setting& setting, const std::string& what) {
    fuzzFail(std::string(setting.name) + ": " + what);
}

// The quoted input may be cut short where the reader's buffer ended, so
// only its start is fixed.
void expectRefusal(const ModelResult& model, const QuorString& got, const Setting& setting) {
    std::u16string_view text = got.view();
    switch (model.outcome) {
        // failWith does not return, so this case cannot run on into the next one.
        case ModelOutcome::Accepted: failWith(setting, "refused a sound text: " + got.toUtf8());
        case ModelOutcome::NotATable:
            if (text != u"The outermost value must be a table") failWith(setting, "not a table: " + got.toUtf8());
            return;
        case ModelOutcome::Utf16:
            if (text !=
                u"Error while reading text file; on line 1:\nThe file is saved as UTF-16 text; save it as UTF-8 "
                u"to convert it")
                failWith(setting, "UTF-16 text reported as " + got.toUtf8());
            return;
        case ModelOutcome::Unbalanced:
            if (text != u"Error while reading text file; on line " + decimal(model.line) +
                            u":\nUnbalanced table ('{' without a matching '}')")
                failWith(setting, "unbalanced: " + got.toUtf8());
            return;
        case ModelOutcome::Syntax: {
            std::u16string head = u"Error while reading text file; on line " + decimal(model.line) + u", at \"";
            std::u16string tail = u"\":\n" + model.message + u" " + model.expectation;
            // Head and tail are fixed, and the quoted input is what lies between. The size test
            // keeps the two from overlapping in a short message, where the length passed to substr
            // below would wrap around.
            bool matches = text.size() >= head.size() + tail.size() && text.starts_with(head) && text.ends_with(tail);
            std::u16string_view quoted =
                matches ? text.substr(head.size(), text.size() - head.size() - tail.size()) : std::u16string_view();
            // A prefix of the model's quote passes, the empty one included: for a quote of abc, ab
            // is accepted and bc is not.
            if (!matches || !widen(model.quote).starts_with(quoted))
                failWith(setting, "syntax error reported as " + got.toUtf8());
            return;
        }
    }
}

// Walks the model and the loaded table in step, by position, so the order of children counts as
// well as their content. It keeps a reference to the setting, which must outlive it.
class TreeMatch {
public:
    explicit TreeMatch(const Setting& setting) : setting_(setting) {}

    void table(const ModelValue& model, IAttributeTable* table) {
        if (table->getChildCount() != model.entries.size()) fail("child counts differ");
        for (uint32_t i = 0; i < model.entries.size(); ++i) {
            const ModelEntry& entry = model.entries[i];
            std::unique_ptr<IAttributeValue> v(table->getChild(i));
            // Extended before the checks, so that a failure names the entry that differs.
            path_ += "/" + entry.key;
            uint32_t length = 0;
            const char* key = v->getNameText(length);
            if (std::string_view(key, length) != entry.key) fail("keys differ");
            if (v->getType() != entry.value.type) fail("types differ");
            if (entry.value.type == eAttributeTable) {
                std::unique_ptr<IAttributeTable> child(v->getValueTable());
                this->table(entry.value, child.get());
            } else if (entry.value.type == eAttributeString) {
                const char* bytes = v->getValueString(length);
                if (std::string_view(bytes, length) != entry.value.text) fail("strings differ");
            } else if (v->getRawValue() != entry.value.bits) {
                // Whatever is neither table nor string compares by raw bits, so 0.0 and -0.0 count
                // as different and a NaN matches only its own bit pattern.
                fail("values differ: stored " + std::to_string(v->getRawValue()) + ", expected " +
                     std::to_string(entry.value.bits));
            }
            // Drops the key and its slash: with key bc, /a/bc goes from 5 characters to 5 - 2 - 1
            // = 2, which is /a.
            path_.resize(path_.size() - entry.key.size() - 1);
        }
    }

private:
    [[noreturn]] void fail(const std::string& how) { failWith(setting_, how + " at " + (path_.empty() ? "/" : path_)); }

    const Setting& setting_;
    std::string path_;
};

void checkSetting(std::string_view text, const ModelResult& model, const ModelValue& sortedRoot,
                  const Setting& setting) {
    MemoryFile whole(text), out;
    FakeFile pieces(std::string(text), {3});
    IFile* in = setting.trickle ? static_cast<IFile*>(&pieces) : &whole;
    // Holds a message if the conversion refused and is empty if it ran through. The two outcomes
    // cover both kinds of disagreement: expectRefusal fails when the model accepted the text, and
    // the check after it fails when the model did not.
    std::optional<QuorString> refusal = quorRefusal([&] {
        convertTextToRbf(in, &out,
                         {.cacheData = setting.cacheData,
                          .layout = setting.canonical ? RbfLayout::Canonical : RbfLayout::Normal,
                          .threads = setting.threads,
                          .callBlockBytes = 16});
    });
    if (refusal) {
        expectRefusal(model, *refusal, setting);
        return;
    }
    if (model.outcome != ModelOutcome::Accepted) failWith(setting, "accepted a text that must be refused");

    RbfAttributeFile loaded;
    // Set before load. The canonical output is loaded with sorting on and compared with the sorted
    // model; the other settings keep file order and compare with the model as read.
    loaded.setSortValues(setting.canonical);
    if (std::optional<QuorString> bad = quorRefusal([&] {
            MemoryFile rbf(out.written());
            loaded.load(&rbf);
        }))
        failWith(setting, "the RBF written does not load: " + bad->toUtf8());
    if (loaded.isCanonical() != setting.canonical) failWith(setting, "the layout flag is wrong");
    std::unique_ptr<IAttributeTable> root(loaded.getRootTable());
    TreeMatch(setting).table(setting.canonical ? sortedRoot : model.root, root.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Read once, since the settings share one expected result but for the order of children;
    // sortModel works in place and so needs its own copy.
    ModelResult model = readTextModel(text);
    ModelValue sortedRoot = model.root;
    sortModel(sortedRoot);
    for (const Setting& setting : kSettings) checkSetting(text, model, sortedRoot, setting);
    return 0;
}
