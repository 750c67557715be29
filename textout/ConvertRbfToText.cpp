#include "textout/ConvertRbfToText.h"

#include <memory>

#include "attrlib/ConverterRecords.h"
#include "attrlib/QuorException.h"
#include "attrlib/RbfAttributeFile.h"
#include "textout/TextAttributeWriter.h"

// Locals are destroyed in reverse order on every path: the root table, then
// the writer (guide, then a flush whose error is discarded), then the file.
void convertRbfToText(IFile* input, IFile* output, const TextWriterSettings& settings) {
    RbfAttributeFile file;
    if (!settings.sortValues) file.setSortValues(false);
    try {
        file.load(input);
    } catch (QuorException* e) {
        throw new QuorException(kConverterSource, eLineRbfLoad, u"Cannot load input RBF", e);
    }
    TextAttributeWriter writer(output, settings);
    {
        std::unique_ptr<IAttributeTable> root(file.getRootTable());
        writer.writeTable(root.get());
    }
    // Success: the last of the text must reach the file or fail the run.
    writer.finish();
}
