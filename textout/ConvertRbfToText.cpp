#include "textout/ConvertRbfToText.h"

#include "convert/ConverterRecords.h"
#include "convert/TreeOutput.h"
#include "textout/TextAttributeWriter.h"

namespace halvane {

// The file outlives the writers, which read its tree. Only the first piece
// starts with the header line.
void convertRbfToText(IFile* input, IFile* output, const TextWriterSettings& settings) {
    RbfAttributeFile file;
    loadConversionInput(file, input, settings.sortValues);
    writeLoadedTree(file, output, settings.threads, settings.splitMinItems,
                    [&](IFile& sink, bool first) { return TextAttributeWriter(&sink, settings, first); });
}

}  // namespace halvane
