/*
 * Replays a tree of Tables, depth first and in entry order, as calls on a builder; writeRbf uses
 * an RbfWriter as that builder and returns the bytes it writes.
 */
#include "python/TreeWrite.h"

#include <bit>

#include "halvane/MemoryFile.h"
#include "halvane/RbfWriter.h"
#include "python/Instances.h"

namespace halvane {

namespace {

void replayEntries(const Table& table, IAttributeBuilder& builder);

void replayTable(const Table& table, IAttributeBuilder& builder) {
    // The parent's key is set before this push and its setTable() comes after the pop, so a nested
    // table is complete before its entry is added. The root has no key and ends as the builder's
    // current value.
    builder.pushTable();
    replayEntries(table, builder);
    builder.setValueTable(builder.popTable());
}

void replayEntries(const Table& table, IAttributeBuilder& builder) {
    for (const Entry& e : table.entries()) {
        builder.setKey(e.key.data(), static_cast<uint32_t>(e.key.size()));
        switch (e.value.index()) {
            case 0: {
                const std::string& text = std::get<0>(e.value);
                builder.setValueString(text.data(), static_cast<uint32_t>(text.size()));
                break;
            }
            case 1: builder.setValueBoolean(std::get<1>(e.value)); break;
            case kTableValue: replayTable(initialised<Table>(std::get<kTableValue>(e.value)), builder); break;
            // The stored bits are reinterpreted, not converted, so no rounding takes place.
            case 3: builder.setValueFloat(std::bit_cast<float>(std::get<3>(e.value).bits)); break;
            default: builder.setValueInteger(std::get<4>(e.value)); break;
        }
        builder.setTable();
    }
}

}  // namespace

void replayTree(const Table& root, IAttributeBuilder& builder) { replayTable(root, builder); }

std::string writeRbf(const Table& root, const RbfWriteSettings& settings) {
    RbfWriter writer(settings);
    replayTree(root, writer);
    MemoryFile file;
    writer.write(file);
    return file.written();
}

}  // namespace halvane
