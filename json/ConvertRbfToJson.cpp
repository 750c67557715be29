#include "json/ConvertRbfToJson.h"

#include <memory>

#include "convert/ConverterRecords.h"
#include "json/JsonWriter.h"

namespace halvane {

// Locals are destroyed in reverse order on every path: the root table, then
// the writer (a flush whose error is discarded), then the file.
void convertRbfToJson(IFile* input, IFile* output, const JsonWriterSettings& settings) {
    RbfAttributeFile file;
    loadConversionInput(file, input, settings.sortValues);
    JsonWriter writer(output);
    {
        std::unique_ptr<IAttributeTable> root(file.getRootTable());
        writer.writeDocument(*root);
    }
    // Success: the last of the text must reach the file or fail the run.
    writer.finish();
}

}  // namespace halvane
