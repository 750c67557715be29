#include "json/ConvertRbfToJson.h"

#include <memory>

#include "convert/ConverterRecords.h"
#include "convert/OrderedOutput.h"
#include "convert/TreePieces.h"
#include "json/JsonWriter.h"

namespace halvane {

// Locals are destroyed in reverse order on every path: the root table, then
// the writer (a flush whose error is discarded), then the file.
void convertRbfToJson(IFile* input, IFile* output, const JsonWriterSettings& settings) {
    RbfAttributeFile file;
    loadConversionInput(file, input, settings.sortValues);
    TreePieces plan = planTreePieces(file, settings.threads, settings.splitMinItems);
    if (!plan.starts.empty()) {
        writeInOrder(output, settings.threads, plan.starts.size(), [&](size_t piece, IFile& sink) {
            std::unique_ptr<IAttributeTable> root(file.getRootTable());
            JsonWriter writer(&sink);
            writeTreePiece(plan, piece, *root, writer);
            writer.finish();
        });
        return;
    }
    JsonWriter writer(output);
    {
        std::unique_ptr<IAttributeTable> root(file.getRootTable());
        writer.writeDocument(*root);
    }
    // Success: the last of the text must reach the file or fail the run.
    writer.finish();
}

}  // namespace halvane
