// A hand-built attribute tree behind the library's table and value
// interfaces, for testing the text writer without an RBF file. Every view
// handed out is counted so a test can see that all were deleted, and a
// chosen getChild call can be made to fail.
#pragma once

#include <string>
#include <vector>

#include "halvane/IAttributeTable.h"
#include "halvane/QuorException.h"
#include "halvane/RgdDictionary.h"

namespace halvane {

// One entry of the tree, or its root. The type says which of the other fields counts: text, flag,
// number, integer or children; the rest keep their defaults. Nothing checks that they match.
struct FakeNode {
    std::string key;
    uint32_t type = eAttributeTable;
    std::string text;
    bool flag = false;
    float number = 0;
    int32_t integer = 0;
    std::vector<FakeNode> children;
};

// Sets only key and type, so a test can also build an entry whose type number none of the helpers
// below use.
inline FakeNode fakeOfType(std::string key, uint32_t type) {
    FakeNode n;
    n.key = std::move(key);
    n.type = type;
    return n;
}
inline FakeNode fakeString(std::string key, std::string text) {
    FakeNode n = fakeOfType(std::move(key), eAttributeString);
    n.text = std::move(text);
    return n;
}
inline FakeNode fakeBool(std::string key, bool b) {
    FakeNode n = fakeOfType(std::move(key), eAttributeBoolean);
    n.flag = b;
    return n;
}
inline FakeNode fakeFloat(std::string key, float f) {
    FakeNode n = fakeOfType(std::move(key), eAttributeFloat);
    n.number = f;
    return n;
}
inline FakeNode fakeInt(std::string key, int32_t i) {
    FakeNode n = fakeOfType(std::move(key), eAttributeInteger);
    n.integer = i;
    return n;
}
inline FakeNode fakeTable(std::string key, std::vector<FakeNode> children) {
    FakeNode n = fakeOfType(std::move(key), eAttributeTable);
    n.children = std::move(children);
    return n;
}

// Shared by reference among all views of one tree, so it must outlive them. After the views are
// deleted, liveViews is back at 0 unless one leaked.
struct FakeTreeState {
    int liveViews = 0;
    int getChildCalls = 0;
    // With the default -1 no call fails, since the count starts at 0; with 2, the third call
    // throws, whichever table receives it.
    int failGetChildAt = -1;  // this call (counted from 0) throws
};

class FakeTable final : public IAttributeTable {
public:
    FakeTable(const FakeNode& node, FakeTreeState& state) : node_(node), state_(state) { ++state_.liveViews; }
    ~FakeTable() override { --state_.liveViews; }
    uint32_t getChildCount() override { return static_cast<uint32_t>(node_.children.size()); }
    IAttributeValue* getChild(uint32_t index) override;
    uint32_t getTableNumber() override { return 0; }

private:
    // Refers to the test's own node, so the tree must stay alive and unchanged in shape while
    // views exist.
    const FakeNode& node_;
    FakeTreeState& state_;
};

class FakeValue final : public IAttributeValue {
public:
    FakeValue(const FakeNode& node, FakeTreeState& state) : node_(node), state_(state) { ++state_.liveViews; }
    ~FakeValue() override { --state_.liveViews; }
    // Enters the key in the process-wide dictionary, so the number depends on what was added
    // earlier in the same process.
    uint32_t getName() override {
        return RgdDictionary::getSingleton()->asciiToHash(node_.key.data(), static_cast<uint32_t>(node_.key.size()));
    }
    uint32_t getType() override { return node_.type; }
    const char* getNameText(uint32_t& length) override {
        length = static_cast<uint32_t>(node_.key.size());
        return node_.key.data();
    }
    uint32_t getRawValue() override { return 0; }
    uint32_t getDataNumber() override { return 0; }
    const char* getTypeName() override { return "fake"; }
    uint32_t getValueTableNumber() override { return 0; }
    bool getValueBoolean() override { return node_.flag; }
    // A new view of this same node, whose children become the table's; the caller must delete it.
    // The type is not checked, so a non-table node gives an empty table.
    IAttributeTable* getValueTable() override { return new FakeTable(node_, state_); }
    float getValueFloat() override { return node_.number; }
    int32_t getValueInteger() override { return node_.integer; }
    const char* getValueString(uint32_t& length) override {
        length = static_cast<uint32_t>(node_.text.size());
        return node_.text.data();
    }

private:
    const FakeNode& node_;
    FakeTreeState& state_;
};

// Defined down here because it creates a FakeValue, which must be a complete type by then.
inline IAttributeValue* FakeTable::getChild(uint32_t index) {
    // The call is counted even when it throws, so the failure happens once and later calls work
    // again. It throws before a view is made, leaving liveViews as it was.
    if (state_.getChildCalls++ == state_.failGetChildAt)
        throw new QuorException(u"fake", 3, QuorString(u"getChild failed"), nullptr);
    // The caller owns the new view. An index past the end makes at() throw std::out_of_range, not
    // a QuorException.
    return new FakeValue(node_.children.at(index), state_);
}

}  // namespace halvane
