#include "textin/ConvertTextToRbf.h"

#include <memory>

#include "attrlib/RbfWriteInLayout.h"
#include "attrlib/RbfWriter.h"
#include "textin/TextAttributeReader.h"

RbfStatistics convertTextToRbf(IFile* input, IFile* output, const RbfWriteSettings& settings) {
    // Declared in the order of making, so that an exception releases the
    // reader (its buffer and open-table stack) before the writer.
    auto writer = std::make_unique<RbfWriter>();
    TextAttributeReader reader(
        input, writer.get(),
        {.exactFloats = settings.exactFloats, .escapeQuotedControls = settings.escapeQuotedControls});

    if (!settings.cacheData) writer->setCachingEnabled(false);
    writer->initialise();
    reader.parse();

    writeInLayout(*writer, output, settings.altLayout);

    return statisticsOf(*writer);
}
