#include "textout/ConvertRbfToText.h"

#include <memory>

#include "convert/ConverterRecords.h"
#include "convert/OrderedOutput.h"
#include "convert/TreePieces.h"
#include "textout/TextAttributeWriter.h"

namespace halvane {

// Locals are destroyed in reverse order on every path: the root table, then
// the writer (guide, then a flush whose error is discarded), then the file.
void convertRbfToText(IFile* input, IFile* output, const TextWriterSettings& settings) {
    RbfAttributeFile file;
    loadConversionInput(file, input, settings.sortValues);
    TreePieces plan = planTreePieces(file, settings.threads, settings.splitMinItems);
    if (!plan.starts.empty()) {
        writeInOrder(output, settings.threads, plan.starts.size(), [&](size_t piece, IFile& sink) {
            std::unique_ptr<IAttributeTable> root(file.getRootTable());
            TextAttributeWriter writer(&sink, settings, piece == 0);
            writeTreePiece(plan, piece, *root, writer);
            writer.finish();
        });
        return;
    }
    TextAttributeWriter writer(output, settings);
    {
        std::unique_ptr<IAttributeTable> root(file.getRootTable());
        writer.writeTable(root.get());
    }
    // Success: the last of the text must reach the file or fail the run.
    writer.finish();
}

}  // namespace halvane
