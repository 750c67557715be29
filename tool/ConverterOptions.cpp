/*
 * Holds the program's one set of options and translates it into the settings each converter takes.
 * The options must be complete first, as the settings take the values they hold at the time of the
 * call.
 */
#include "tool/ConverterOptions.h"

#include <algorithm>
#include <thread>

namespace halvane {

ConverterOptions gConverterOptions;

// List mode spreads its files over the threads, one thread a file.
uint32_t threadsForOneFile(const ConverterOptions& options) {
    // List mode wins over a given job count. Zero jobs means one thread per hardware thread, and
    // max() covers hardware_concurrency() returning 0 when it cannot tell.
    if (options.listMode) return 1;
    if (options.jobs) return options.jobs;
    return std::max(1u, std::thread::hardware_concurrency());
}

TextWriterSettings textWriterSettings(const ConverterOptions& options) {
    TextWriterSettings settings;
    settings.separator = options.separator;
    settings.sortValues = options.sortValues;
    // Borrowed: halvaneMain deletes the table after the run, so the settings must not be used
    // later.
    settings.ucsFile = options.ucsFile;
    settings.ucsThreshold = options.ucsThreshold;
    settings.exactFloats = options.exactFloats;
    settings.threads = threadsForOneFile(options);
    return settings;
}

JsonWriterSettings jsonWriterSettings(const ConverterOptions& options) {
    JsonWriterSettings settings;
    settings.sortValues = options.sortValues;
    settings.threads = threadsForOneFile(options);
    return settings;
}

ToRbfSettings toRbfSettings(const ConverterOptions& options) {
    ToRbfSettings settings;
    settings.cacheData = options.cacheData;
    settings.layout = options.layout;
    settings.exactFloats = options.exactFloats;
    settings.escapeQuotedControls = options.errorsToTerminal;
    settings.threads = threadsForOneFile(options);
    return settings;
}

}  // namespace halvane
