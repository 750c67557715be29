// Helpers over loaded attribute trees for the fuzz targets. Each visits every
// distinct table once, however often it is shared, so that a small file that
// expands to a large tree costs little.
#pragma once

#include <cstdint>

#include "halvane/IAttributeTable.h"
#include "halvane/RbfWriter.h"

namespace halvane {

struct TreeFacts {
    uint64_t expansion = 0;  // entries a full walk of the root visits
    uint64_t text = 0;       // their text measure, as attrlib/RbfLimits.h defines it
    bool knownTypes = true;  // every reachable value has a type code of 0 to 4
    // The text form of the tree reads back: no string holds a double
    // quote, every float is finite, all types known.
    bool textSafe = true;

    // Whether a file holding this tree may load.
    bool withinBounds() const;
};

TreeFacts measureTree(IAttributeTable* root);

// Aborts with `what` and the path of the first difference unless both trees
// hold the same keys, types, values and shapes, children in the same order.
// With `nearFloats`, a float of `b` need only be close to the one of `a`, as
// when it went through seven significant digits of text.
void expectSameTree(IAttributeTable* a, IAttributeTable* b, const char* what, bool nearFloats = false);

// Aborts unless `sorted` holds the children of `plain` ordered by key text,
// byte-wise, ties in file order; `plain` and `sorted` are the same file
// loaded with sorting off and on.
void expectSortedTree(IAttributeTable* plain, IAttributeTable* sorted);

// Writes the tree into `writer` (initialised) through its public calls, each
// distinct table once, and returns the root's table number there. The tree's
// types must all be known.
uint32_t replayTree(IAttributeTable* root, RbfWriter& writer);

}  // namespace halvane
