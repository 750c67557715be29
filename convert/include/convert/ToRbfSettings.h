// How the converters that build RBF files (from text, from JSON) read their
// input and write the file, and what they report of the tree they built.
#pragma once

#include <cstdint>

#include "convert/BuilderPipeline.h"
#include "halvane/RbfWriter.h"

namespace halvane {

struct ToRbfSettings {
    bool cacheData = true;                 // store identical strings, data items and tables once
    RbfLayout layout = RbfLayout::Normal;  // -R: canonical
    bool exactFloats = false;              // floats correctly rounded; "inf", "-inf", "nan" read
    bool escapeQuotedControls = false;     // error quotes show control bytes as \xNN
    uint32_t threads = 1;                  // above 1: the writer on a second thread, beside the reader
    // The size of the blocks of calls passed between those threads.
    size_t callBlockBytes = kCallBlockBytes;

    RbfWriteSettings writer() const { return {cacheData, layout}; }
};

// What the writer built, for the tool's statistics.
struct RbfStatistics {
    uint32_t tables = 0;
    uint32_t keys = 0;
    uint32_t dataItems = 0;
    uint32_t indexEntries = 0;
    uint32_t strings = 0;
    uint32_t stringBytes = 0;
    uint32_t bytesSavedByCaching = 0;
};

inline RbfStatistics statisticsOf(const RbfWriter& writer) {
    RbfStatistics stats;
    stats.tables = writer.getTableCount();
    stats.keys = writer.getKeyCount();
    stats.dataItems = writer.getDataCount();
    stats.indexEntries = writer.getIndexCount();
    stats.strings = writer.getStringCount();
    stats.stringBytes = writer.getStringBytes();
    stats.bytesSavedByCaching = writer.getBytesSavedByCaching();
    return stats;
}

}  // namespace halvane
