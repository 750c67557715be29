#include "textin/ConvertTextToRbf.h"

#include <memory>

#include "halvane/RbfWriter.h"
#include "textin/TextAttributeReader.h"

namespace halvane {

RbfStatistics convertTextToRbf(IFile* input, IFile* output, const ToRbfSettings& settings) {
    // Declared in the order of making, so that an exception releases the
    // reader (its buffer and open-table stack) before the writer.
    auto writer = std::make_unique<RbfWriter>(settings.writer());
    TextAttributeReader reader(
        input, writer.get(),
        {.exactFloats = settings.exactFloats, .escapeQuotedControls = settings.escapeQuotedControls});

    reader.parse();
    writer->write(*output);

    return statisticsOf(*writer);
}

}  // namespace halvane
