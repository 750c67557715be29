// Text to RBF: reads `input` as text and writes the RBF file to `output`.
// Neither file is owned. Syntax errors throw a QuorException* with the line.
// Nothing here prints and nothing is shared between calls, so conversions
// may run on several threads at once.
#pragma once

#include <cstdint>

#include "attrlib/IFile.h"

struct RbfWriteSettings {
    bool cacheData = true;              // store identical strings, data items and tables once
    bool altLayout = false;             // write the canonical (alternative) layout
    bool exactFloats = false;           // floats correctly rounded; "inf", "-inf", "nan" read
    bool escapeQuotedControls = false;  // error quotes show control bytes as \xNN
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

// The statistics are those of the tree as read, before any rewrite into the
// alternative layout.
RbfStatistics convertTextToRbf(IFile* input, IFile* output, const RbfWriteSettings& settings = {});
