// Read-only views of a loaded attribute tree. Every table and value that the
// library returns is owned, and deleted, by the caller that received it. The
// order of the virtual functions is part of the interface.
#pragma once

#include <cstdint>

#include "halvane/RbfFormat.h"  // the type codes, eAttributeType

namespace halvane {

class IAttributeValue;

class IAttributeTable {
public:
    virtual ~IAttributeTable() = default;                   // slot 0
    virtual uint32_t getChildCount() = 0;                   // slot 1
    virtual IAttributeValue* getChild(uint32_t index) = 0;  // slot 2
    // The table's number in the file.
    virtual uint32_t getTableNumber() = 0;
};

class IAttributeValue {
public:
    virtual ~IAttributeValue() = default;  // slot 0
    // The key as its RgdDictionary number.
    virtual uint32_t getName() = 0;  // slot 1
    // The type code; codes other than eAttributeType's are kept as stored.
    virtual uint32_t getType() = 0;  // slot 2
    // The key's text (not terminated) and its byte count.
    virtual const char* getNameText(uint32_t& length) = 0;  // slot 3
    // The stored 32-bit value field, whatever the type.
    virtual uint32_t getRawValue() = 0;  // slot 4
    // The number of the data item this value was read from.
    virtual uint32_t getDataNumber() = 0;  // slot 5
    // The type's name: "string", "boolean", "table", "float", "integer" or "unknown".
    virtual const char* getTypeName() = 0;  // slot 6
    // The number of the table this value holds; throws for other types.
    virtual uint32_t getValueTableNumber() = 0;  // slot 7
    // The getValue* accessors throw a QuorException* when the type differs.
    virtual bool getValueBoolean() = 0;            // slot 8
    virtual IAttributeTable* getValueTable() = 0;  // slot 9
    virtual float getValueFloat() = 0;             // slot 10
    virtual int32_t getValueInteger() = 0;         // slot 11
    // A pointer into the loaded bytes (no copy, no terminator) and the byte count.
    virtual const char* getValueString(uint32_t& length) = 0;  // slot 12
};

}  // namespace halvane
