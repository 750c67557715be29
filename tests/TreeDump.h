// A loaded attribute tree as one line of text, for tests to compare: every
// value read through its own getter.
//   {key: value; ...}   integers as 5, floats as their bits f:3fc00000,
//   strings as "bytes", booleans as true / false, tables nested alike, an
//   unknown type code as ?9.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "attrlib/IAttributeTable.h"

inline void dumpTree(IAttributeTable& table, std::string& out) {
    out += '{';
    uint32_t count = table.getChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<IAttributeValue> value(table.getChild(i));
        uint32_t length = 0;
        const char* name = value->getNameText(length);
        out.append(name, length);
        out += ": ";
        switch (value->getType()) {
            case eAttributeString: {
                const char* bytes = value->getValueString(length);
                out += '"';
                out.append(bytes, length);
                out += '"';
                break;
            }
            case eAttributeBoolean: out += value->getValueBoolean() ? "true" : "false"; break;
            case eAttributeInteger: out += std::to_string(value->getValueInteger()); break;
            case eAttributeFloat: {
                char bits[16];
                std::snprintf(bits, sizeof bits, "f:%08x", unsigned(value->getRawValue()));
                out += bits;
                break;
            }
            case eAttributeTable: {
                std::unique_ptr<IAttributeTable> inner(value->getValueTable());
                dumpTree(*inner, out);
                break;
            }
            default: out += '?' + std::to_string(value->getType());
        }
        out += "; ";
    }
    if (count) out.resize(out.size() - 2);
    out += '}';
}

inline std::string dumpTree(IAttributeTable& table) {
    std::string out;
    dumpTree(table, out);
    return out;
}
