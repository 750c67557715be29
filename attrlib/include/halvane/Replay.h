// Walking a loaded tree without a switch on the type codes in every walk.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "halvane/IAttributeBuilder.h"
#include "halvane/IAttributeTable.h"

namespace halvane {

// Calls the one member of `visitor` that `type`, the value's getType(),
// names and returns what it returns:
//   string(std::string_view bytes)   valid while the file is loaded
//   boolean(bool), floating(float), integer(int32_t)
//   table(IAttributeTable&)          the view lives during the call only
//   unknown(uint32_t type)           a type code the library does not know
// Always inlined where the compiler allows: a writer calls it once per entry
// from a walk that recurses through it, which compilers otherwise keep as a
// call.
template <class Visitor>
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline decltype(auto) visitValue(IAttributeValue& value, uint32_t type, Visitor&& visitor) {
    switch (type) {
        case eAttributeString: {
            uint32_t length = 0;
            const char* bytes = value.getValueString(length);
            return visitor.string(std::string_view(bytes, length));
        }
        case eAttributeBoolean: return visitor.boolean(value.getValueBoolean());
        case eAttributeFloat: return visitor.floating(value.getValueFloat());
        case eAttributeInteger: return visitor.integer(value.getValueInteger());
        case eAttributeTable: {
            std::unique_ptr<IAttributeTable> table(value.getValueTable());
            return visitor.table(*table);
        }
        default: return visitor.unknown(type);
    }
}

// The same, reading the type.
template <class Visitor>
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline decltype(auto) visitValue(IAttributeValue& value, Visitor&& visitor) {
    return visitValue(value, value.getType(), std::forward<Visitor>(visitor));
}

// The entry's key as stored in the file.
inline std::string_view keyOf(IAttributeValue& value) {
    uint32_t length = 0;
    const char* bytes = value.getNameText(length);
    return std::string_view(bytes, length);
}

// Plays one entry into `builder`: setKey, the value, setTable. A table
// value arrives between pushTable and setValueTable(popTable()), its
// entries replayed alike. A value of a type the library does not know is
// refused with a QuorException*.
void replayEntry(IAttributeValue& entry, IAttributeBuilder& builder);

// Plays `table`'s entries, depth first, into `builder` as entries of its
// innermost open table, each as replayEntry plays it. A table that the file
// shares arrives once for each place it appears.
void replay(IAttributeTable& table, IAttributeBuilder& builder);

}  // namespace halvane
