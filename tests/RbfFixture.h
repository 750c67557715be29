// Builds RBF bytes from a FakeNode tree with the library's own writer, so
// that no binary fixture needs to be kept in the tree.
#pragma once

#include <string>

#include "halvane/MemoryFile.h"
#include "halvane/RbfWriter.h"
#include "tests/FakeTree.h"

namespace halvane {

inline void feedRbfValue(RbfWriter& writer, const FakeNode& node) {
    switch (node.type) {
        case eAttributeString: writer.setValueString(node.text.data(), static_cast<uint32_t>(node.text.size())); break;
        case eAttributeBoolean: writer.setValueBoolean(node.flag); break;
        case eAttributeFloat: writer.setValueFloat(node.number); break;
        case eAttributeInteger: writer.setValueInteger(node.integer); break;
        default:
            writer.pushTable();
            for (const FakeNode& child : node.children) {
                writer.setKey(child.key.data(), static_cast<uint32_t>(child.key.size()));
                feedRbfValue(writer, child);
                writer.setTable();
            }
            writer.setValueTable(writer.popTable());
            break;
    }
}

inline std::string buildRbf(const FakeNode& root) {
    RbfWriter writer;
    writer.initialise();
    feedRbfValue(writer, root);
    MemoryFile out;
    writer.writeToFile(&out, false);
    return out.written();
}

}  // namespace halvane
