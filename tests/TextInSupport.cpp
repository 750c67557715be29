#include "tests/TextInSupport.h"

#include <cstdio>
#include <memory>

#include "attrlib/IAttributeTable.h"
#include "attrlib/MemoryFile.h"
#include "attrlib/QuorException.h"
#include "attrlib/RbfAttributeFile.h"

namespace {

void describeTable(IAttributeTable& table, std::string& out) {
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
            case eAttributeBoolean:
                out += value->getValueBoolean() ? "true" : "false";
                break;
            case eAttributeInteger:
                out += std::to_string(value->getValueInteger());
                break;
            case eAttributeFloat: {
                char bits[16];
                std::snprintf(bits, sizeof bits, "f:%08x", unsigned(value->getRawValue()));
                out += bits;
                break;
            }
            case eAttributeTable: {
                std::unique_ptr<IAttributeTable> inner(value->getValueTable());
                describeTable(*inner, out);
                break;
            }
            default:
                out += '?';
        }
        out += "; ";
    }
    if (count) out.resize(out.size() - 2);
    out += '}';
}

}  // namespace

std::string textToRbf(std::string_view text, const RbfWriteSettings& settings, RbfStatistics* stats) {
    MemoryFile input(text), output;
    RbfStatistics made = convertTextToRbf(&input, &output, settings);
    if (stats) *stats = made;
    return output.written();
}

std::string describeRbf(const std::string& rbf, bool sorted) {
    RbfAttributeFile file;
    file.setSortValues(sorted);
    MemoryFile input(rbf);
    file.load(&input);
    std::unique_ptr<IAttributeTable> root(file.getRootTable());
    std::string out;
    describeTable(*root, out);
    return out;
}

std::string describeText(std::string_view text) {
    try {
        return describeRbf(textToRbf(text));
    } catch (QuorException* e) {
        std::string message = "error: " + e->message.toUtf8();
        delete e;
        return message;
    }
}
