// Receives an attribute tree as a stream of calls, depth first. The text
// reader drives one; RbfWriter builds the file from one, and replays a tree
// into another for the canonical layout.
//
//   setKey(...)                        the pending key
//   setValueInteger/Float/String/Boolean(...), setValueTable(n)
//                                      the pending value
//   pushTable()                        opens a table; the pending key is held back
//                                      and the pending value dropped
//   popTable() -> n                    closes it; the held-back key is pending again,
//                                      no value is pending
//   setTable()                         stores pending key + value in the innermost
//                                      open table; afterwards nothing is pending
//
// so an entry "k: v" is setKey, a value call, setTable; and a table value
// wraps its entries between pushTable and setValueTable(popTable()). Key and
// string bytes are valid only during the call. A builder reports misuse by
// throwing a QuorException*.
#pragma once

#include <cstdint>

namespace halvane {

class IAttributeBuilder {
public:
    virtual ~IAttributeBuilder() = default;

    virtual void setKey(const char* bytes, uint32_t count) = 0;
    virtual void setValueInteger(int32_t value) = 0;
    virtual void setValueFloat(float value) = 0;
    virtual void setValueString(const char* bytes, uint32_t count) = 0;
    virtual void setValueBoolean(bool value) = 0;
    virtual void setValueTable(uint32_t tableIndex) = 0;

    virtual void pushTable() = 0;
    virtual uint32_t popTable() = 0;
    virtual void setTable() = 0;
};

}  // namespace halvane
