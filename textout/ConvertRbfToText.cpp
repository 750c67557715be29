#include "textout/ConvertRbfToText.h"

#include <memory>

#include "convert/ConverterRecords.h"
#include "textout/TextAttributeWriter.h"

namespace halvane {

// Locals are destroyed in reverse order on every path: the root table, then
// the writer (guide, then a flush whose error is discarded), then the file.
void convertRbfToText(IFile* input, IFile* output, const TextWriterSettings& settings) {
    RbfAttributeFile file;
    loadConversionInput(file, input, settings.sortValues);
    TextAttributeWriter writer(output, settings);
    {
        std::unique_ptr<IAttributeTable> root(file.getRootTable());
        writer.writeTable(root.get());
    }
    // Success: the last of the text must reach the file or fail the run.
    writer.finish();
}

}  // namespace halvane
