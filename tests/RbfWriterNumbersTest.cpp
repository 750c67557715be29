// Keys and strings passed to the writer by number must give the bytes and
// counts that the same calls with their texts give, whatever the order in
// which texts are first seen, stored, held or dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "halvane/RbfWriter.h"

using namespace halvane;

namespace {

// Numbers texts as a reader on another thread would, keys and strings in
// one series, and passes each after its first time by number. Where bit
// (n mod 32) of `plain` is set, the n-th text passes as bytes instead, not
// numbered: a caller may mix the two ways, as the reader's side does past
// its numbering budget.
class Numbering final : public IAttributeBuilder {
public:
    explicit Numbering(RbfWriter& writer, uint32_t plain = 0) : writer_(writer), plain_(plain) {}

    void setKey(const char* bytes, uint32_t count) override {
        if (passPlain())
            writer_.setKey(bytes, count);
        else
            writer_.setKeyByNumber(number(bytes, count));
    }
    void setValueString(const char* bytes, uint32_t count) override {
        if (passPlain())
            writer_.setValueString(bytes, count);
        else
            writer_.setValueStringByNumber(number(bytes, count));
    }
    void setValueInteger(int32_t value) override { writer_.setValueInteger(value); }
    void setValueFloat(float value) override { writer_.setValueFloat(value); }
    void setValueBoolean(bool value) override { writer_.setValueBoolean(value); }
    void setValueTable(uint32_t table) override { writer_.setValueTable(table); }
    void pushTable() override { writer_.pushTable(); }
    uint32_t popTable() override { return writer_.popTable(); }
    void setTable() override { writer_.setTable(); }

private:
    uint32_t number(const char* bytes, uint32_t count) {
        auto [at, isNew] = numbers_.try_emplace(std::string(bytes, count), uint32_t(numbers_.size()));
        if (isNew) {
            EXPECT_EQ(writer_.addText(bytes, count), at->second);
        }
        return at->second;
    }
    bool passPlain() { return (plain_ >> (texts_++ % 32)) & 1; }
    RbfWriter& writer_;
    uint32_t plain_;
    uint32_t texts_ = 0;
    std::map<std::string, uint32_t> numbers_;
};

void key(IAttributeBuilder& b, const char* text) { b.setKey(text, uint32_t(std::strlen(text))); }
void string(IAttributeBuilder& b, const char* text) { b.setValueString(text, uint32_t(std::strlen(text))); }

// Texts met in every order the two ways can differ in: a key seen before
// its first entry is stored (held across a nested table that stores it
// first), a string that is both a key and a value, a string value dropped
// before it is stored and then stored later, the empty text, and texts met
// again after their entries exist.
void build(IAttributeBuilder& b) {
    b.pushTable();
    key(b, "outer");
    b.pushTable();
    key(b, "x");
    string(b, "outer");
    b.setTable();
    key(b, "outer");
    string(b, "dropped");
    b.setValueInteger(1);
    b.setTable();
    b.setValueTable(b.popTable());
    b.setTable();
    key(b, "");
    string(b, "");
    b.setTable();
    key(b, "s");
    string(b, "dropped");
    b.setTable();
    key(b, "x");
    string(b, "outer");
    b.setTable();
    key(b, "outer");
    string(b, "x");
    b.setTable();
    b.setValueTable(b.popTable());
}

struct Written {
    std::string bytes;
    uint32_t counts[6];
};

template <class Drive>
Written write(bool caching, Drive&& drive) {
    RbfWriter writer;
    writer.setCachingEnabled(caching);
    writer.initialise();
    drive(writer);
    MemoryFile out;
    writer.write(out);
    return {out.written(),
            {writer.getTableCount(), writer.getKeyCount(), writer.getDataCount(), writer.getIndexCount(),
             writer.getStringCount(), writer.getBytesSavedByCaching()}};
}

TEST(RbfWriterNumbers, GiveTheBytesAndCountsOfTexts) {
    // All by number, then every way of mixing texts by number and as bytes
    // for the first few texts, then mixes spread over all of them.
    std::vector<uint32_t> mixes;
    for (uint32_t m = 0; m < 256; ++m) mixes.push_back(m);
    for (uint32_t m = 1; m < 64; ++m) mixes.push_back(m * 0x9E3779B9u);
    for (bool caching : {true, false}) {
        Written plain = write(caching, [](RbfWriter& w) { build(w); });
        for (uint32_t mix : mixes) {
            Written numbered = write(caching, [mix](RbfWriter& w) {
                Numbering numbering(w, mix);
                build(numbering);
            });
            EXPECT_EQ(numbered.bytes, plain.bytes) << "caching " << caching << ", texts as bytes " << mix;
            for (int i = 0; i < 6; ++i) EXPECT_EQ(numbered.counts[i], plain.counts[i]) << "count " << i;
        }
    }
}

TEST(RbfWriterNumbers, AnUnknownNumberThrowsAndChangesNothing) {
    Written plain = write(true, [](RbfWriter& w) { build(w); });
    Written numbered = write(true, [](RbfWriter& w) {
        w.addText("a", 1);
        for (auto call : {&RbfWriter::setKeyByNumber, &RbfWriter::setValueStringByNumber}) {
            try {
                (w.*call)(1);
                ADD_FAILURE() << "number 1 was never given";
            } catch (QuorException* e) {
                EXPECT_NE(e->message.toUtf8().find("Text 1 has not been numbered"), std::string::npos);
                delete e;
            }
        }
        build(w);
    });
    EXPECT_EQ(numbered.bytes, plain.bytes);
}

}  // namespace
