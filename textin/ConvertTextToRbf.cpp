/*
 * Parses the text straight into the builder that buildRbf hands to the callback, and leaves the
 * output and the remaining settings to buildRbf.
 */
#include "textin/ConvertTextToRbf.h"

#include "convert/BuildRbf.h"
#include "textin/TextAttributeReader.h"

namespace halvane {

RbfStatistics convertTextToRbf(IFile* input, IFile* output, const ToRbfSettings& settings) {
    return buildRbf(output, settings, input->size(), [&](IAttributeBuilder& builder) {
        TextAttributeReader reader(
            input, &builder,
            {.exactFloats = settings.exactFloats, .escapeQuotedControls = settings.escapeQuotedControls});
        reader.parse();
    });
}

}  // namespace halvane
