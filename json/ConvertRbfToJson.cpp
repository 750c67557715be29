#include "json/ConvertRbfToJson.h"

#include "convert/ConverterRecords.h"
#include "convert/OrderedOutput.h"
#include "convert/TreePieces.h"
#include "json/JsonWriter.h"

namespace halvane {

// Locals are destroyed in reverse order on every path: the writer (a flush
// whose error is discarded), then the file.
void convertRbfToJson(IFile* input, IFile* output, const JsonWriterSettings& settings) {
    RbfAttributeFile file;
    loadConversionInput(file, input, settings.sortValues);
    RbfTree tree = file.getTree();
    TreePieces plan = planTreePieces(file, settings.threads, settings.splitMinItems);
    if (!plan.starts.empty()) {
        writeInOrder(output, settings.threads, plan.starts.size(), [&](size_t piece, IFile& sink) {
            JsonWriter writer(&sink);
            writeTreePiece(plan, piece, tree, writer);
            writer.finish();
        });
        return;
    }
    JsonWriter writer(output);
    writer.writeDocument(tree);
    // Success: the last of the text must reach the file or fail the run.
    writer.finish();
}

}  // namespace halvane
