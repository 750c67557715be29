// Writing a tree built in Python as RBF, through the same writer calls the
// text reader makes, so that the bytes are the tool's for the same tree.
#pragma once

#include <string>

#include "halvane/IAttributeBuilder.h"
#include "halvane/RbfWriter.h"
#include "python/Table.h"

namespace halvane {

// The whole tree as builder calls, `root` becoming the pending root value.
void replayTree(const Table& root, IAttributeBuilder& builder);

// The RBF file's bytes. Throws a QuorException* when the writer refuses the
// tree (nesting past its limit, as a table holding itself does).
std::string writeRbf(const Table& root, const RbfWriteSettings& settings);

}  // namespace halvane
