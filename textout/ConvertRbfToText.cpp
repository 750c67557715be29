#include "textout/ConvertRbfToText.h"

#include "convert/ConverterRecords.h"
#include "convert/OrderedOutput.h"
#include "convert/TreePieces.h"
#include "textout/TextAttributeWriter.h"

namespace halvane {

// Locals are destroyed in reverse order on every path: the writer (guide,
// then a flush whose error is discarded), then the file.
void convertRbfToText(IFile* input, IFile* output, const TextWriterSettings& settings) {
    RbfAttributeFile file;
    loadConversionInput(file, input, settings.sortValues);
    RbfTree tree = file.getTree();
    TreePieces plan = planTreePieces(file, settings.threads, settings.splitMinItems);
    if (!plan.starts.empty()) {
        writeInOrder(output, settings.threads, plan.starts.size(), [&](size_t piece, IFile& sink) {
            TextAttributeWriter writer(&sink, settings, piece == 0);
            writeTreePiece(plan, piece, tree, writer);
            writer.finish();
        });
        return;
    }
    TextAttributeWriter writer(output, settings);
    writer.writeTree(tree);
    // Success: the last of the text must reach the file or fail the run.
    writer.finish();
}

}  // namespace halvane
