// Direction and derived output names. Both look at the file name only (the
// text after the last '/' or '\'), so a dot in a folder name counts for
// nothing.
#pragma once

#include "halvane/QuorString.h"

namespace halvane {

// The folder part of a path, up to its last '/' or '\' ("." when it has
// none), and the file name after it.
QuorString folderOf(const QuorString& path);
QuorString fileNameOf(const QuorString& path);
// The text after the last '.' of the file name, or empty when it has none.
QuorString fileExtension(const QuorString& path);
// True when the extension is "rbf", ignoring case: the file becomes text.
bool isRbfPath(const QuorString& path);
// True when the extension is "json", ignoring case.
bool isJsonPath(const QuorString& path);
// The path with its extension swapped: ".rbf" gives ".txt" (".json" with
// `json`, the -J switch), anything else ".rbf". A file name without '.' gets
// ".rbf" appended.
QuorString deriveOutputName(const QuorString& path, bool json = false);

// The three forms a file can take, and a conversion from one to another.
enum class eForm : uint8_t { Text, Json, Rbf };
struct Direction {
    eForm from;
    eForm to;
};

// The direction for a named input and its output: an RBF input becomes text,
// or JSON when the output's name ends in ".json"; a ".json" input is read as
// JSON; any other input is read as text. Both become RBF.
Direction directionOf(const QuorString& inputPath, const QuorString& outputName);
// The direction for an input whose form its first bytes tell: RBF (the
// signature) becomes text, or JSON with `json`; anything else is read as
// text, or as JSON with `json`, and becomes RBF.
Direction directionOfContent(bool startsAsRbf, bool json);

}  // namespace halvane
