#include "tool/ConverterOptions.h"

#include <algorithm>
#include <thread>

namespace halvane {

ConverterOptions gConverterOptions;

TextWriterSettings textWriterSettings(const ConverterOptions& options) {
    TextWriterSettings settings;
    settings.separator = options.separator;
    settings.sortValues = options.sortValues;
    settings.ucsFile = options.ucsFile;
    settings.ucsThreshold = options.ucsThreshold;
    settings.exactFloats = options.exactFloats;
    return settings;
}

ToRbfSettings toRbfSettings(const ConverterOptions& options) {
    ToRbfSettings settings;
    settings.cacheData = options.cacheData;
    settings.layout = options.layout;
    settings.exactFloats = options.exactFloats;
    settings.escapeQuotedControls = options.errorsToTerminal;
    // List mode's files already share the cores between them.
    if (!options.listMode)
        settings.threads = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    return settings;
}

}  // namespace halvane
