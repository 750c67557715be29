// Helpers for tests that convert text to RBF with the real writer and look
// at the tree that the RBF file holds.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "halvane/IFile.h"
#include "tests/TreeDump.h"
#include "textin/ConvertTextToRbf.h"
#include "textin/TextAttributeReader.h"

namespace halvane {

// Converts `text` to RBF with `settings`. Returns the RBF bytes (and the
// statistics); a QuorException* passes up.
std::string textToRbf(std::string_view text, const ToRbfSettings& settings = {}, RbfStatistics* stats = nullptr);

// describeRbf of the RBF bytes that `convert` makes, or "error: " and the
// message when it throws.
std::string describeConverted(const std::function<std::string()>& convert);

// describeConverted of textToRbf(text).
std::string describeText(std::string_view text);

// The calls a text reader makes reading `input` (RecordingBuilder.h), then
// " error: " and its message if it raises one. Without the message's quote
// of the input, which shows only the bytes read so far, outcomes of the
// same text read in different pieces compare equal.
std::string readerOutcome(IFile& input, const TextReaderOptions& options = {});
std::string withoutQuote(const std::string& outcome);

}  // namespace halvane
