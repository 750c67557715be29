/*
 * Copies an attribute table into a builder, walking depth first in child order. Each entry becomes
 * setKey, one setValue call picked by visitValue, then setTable. A nested table recurses between
 * its own pushTable and popTable, so the call stack grows with the nesting, and a table reached
 * from two entries is replayed for both.
 */
#include "halvane/Replay.h"

#include "halvane/QuorException.h"

namespace halvane {

namespace {

struct ReplayValue {
    IAttributeBuilder& builder;
    std::string_view key;

    void string(std::string_view bytes) { builder.setValueString(bytes.data(), uint32_t(bytes.size())); }
    void boolean(bool value) { builder.setValueBoolean(value); }
    void floating(float value) { builder.setValueFloat(value); }
    void integer(int32_t value) { builder.setValueInteger(value); }
    // The entry's key was set before pushTable, so the builder must hold it across the inner table
    // until replayEntry calls setTable.
    void table(IAttributeTable& inner) {
        builder.pushTable();
        replay(inner, builder);
        builder.setValueTable(builder.popTable());
    }
    void unknown(uint32_t type) {
        throw new QuorException(nullptr, u"Entry %S has a value of unknown type code %lu", key, type);
    }
};

}  // namespace

void replayEntry(IAttributeValue& entry, IAttributeBuilder& builder) {
    std::string_view key = keyOf(entry);
    builder.setKey(key.data(), uint32_t(key.size()));
    visitValue(entry, ReplayValue{builder, key});
    builder.setTable();
}

void replay(IAttributeTable& table, IAttributeBuilder& builder) {
    uint32_t count = table.getChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<IAttributeValue> entry(table.getChild(i));
        replayEntry(*entry, builder);
    }
}

}  // namespace halvane
