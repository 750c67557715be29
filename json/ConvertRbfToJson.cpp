#include "json/ConvertRbfToJson.h"

#include "convert/ConverterRecords.h"
#include "convert/TreeOutput.h"
#include "json/JsonWriter.h"

namespace halvane {

// The file outlives the writers, which read its tree.
void convertRbfToJson(IFile* input, IFile* output, const JsonWriterSettings& settings) {
    RbfAttributeFile file;
    loadConversionInput(file, input, settings.sortValues);
    writeLoadedTree(file, output, settings.threads, settings.splitMinItems,
                    [](IFile& sink, bool) { return JsonWriter(&sink); });
}

}  // namespace halvane
