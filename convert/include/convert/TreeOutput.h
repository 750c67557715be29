// Writes a loaded file's tree to one output with writers of one kind: piece
// by piece on several threads and put out in order when the plan splits it
// (TreePieces.h, OrderedOutput.h), else whole on the calling thread. Either
// way the output holds the same bytes. Each thread's writers copy the
// tables they meet again from a memo of their own (TableTextMemo.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/OrderedOutput.h"
#include "convert/TableTextMemo.h"
#include "convert/TreePieces.h"
#include "halvane/IFile.h"
#include "halvane/RbfAttributeFile.h"

namespace halvane {

// `makeWriter(sink, first)` returns a writer on `sink`, `first` false for a
// piece after the first. A writer has the piece calls of TreePieces.h,
// writeTree(tree) for the whole tree, useMemo(memo) for the memo that it
// copies tables from, and finish(), which flushes and lets a
// write error pass up; destroyed without finish(), as when an exception
// passes, it discards its flush's error.
template <class MakeWriter>
void writeLoadedTree(RbfAttributeFile& file, IFile* output, uint32_t threads, uint32_t minItems,
                     const MakeWriter& makeWriter) {
    RbfTree tree = file.getTree();
    TreePieces plan = planTreePieces(file, threads, minItems);
    if (!plan.starts.empty()) {
        // One memo a worker, kept from piece to piece.
        std::vector<TableTextMemo> memos;
        memos.reserve(threads);
        for (uint32_t i = 0; i < threads; ++i)
            memos.emplace_back(file.getTableCount(), TableTextMemo::budgetFor(threads));
        writeInOrder(output, threads, plan.starts.size(), [&](size_t piece, IFile& sink, uint32_t worker) {
            auto writer = makeWriter(sink, piece == 0);
            writer.useMemo(&memos[worker]);
            writeTreePiece(plan, piece, tree, writer);
            writer.finish();
        });
        return;
    }
    TableTextMemo memo(file.getTableCount(), TableTextMemo::budgetFor(1));
    auto writer = makeWriter(*output, true);
    writer.useMemo(&memo);
    writer.writeTree(tree);
    // Success: the last of the output must reach the file or fail the run.
    writer.finish();
}

}  // namespace halvane
