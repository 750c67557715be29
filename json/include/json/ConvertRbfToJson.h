// RBF to JSON: loads `input` as RBF and writes its tree as JSON to `output`
// (docs/json.md). Neither file is owned. Load errors arrive wrapped in
// "Cannot load input RBF"; an entry of a type JSON cannot hold is refused,
// naming its key path. Nothing here prints and nothing is shared between
// calls, so conversions may run on several threads at once.
#pragma once

#include "halvane/IFile.h"

namespace halvane {

struct JsonWriterSettings {
    bool sortValues = true;  // each object's members by key bytes; else file order
};

void convertRbfToJson(IFile* input, IFile* output, const JsonWriterSettings& settings = {});

}  // namespace halvane
