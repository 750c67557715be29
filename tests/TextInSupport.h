// Helpers for tests that convert text to RBF with the real writer and look
// at the tree that the RBF file holds.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "textin/ConvertTextToRbf.h"

namespace halvane {

// Converts `text` to RBF with `settings`. Returns the RBF bytes (and the
// statistics); a QuorException* passes up.
std::string textToRbf(std::string_view text, const ToRbfSettings& settings = {}, RbfStatistics* stats = nullptr);

// Loads `rbf` and dumps its tree (tests/TreeDump.h), in file order unless
// `sorted`.
std::string describeRbf(const std::string& rbf, bool sorted = false);

// describeRbf of the RBF bytes that `convert` makes, or "error: " and the
// message when it throws.
std::string describeConverted(const std::function<std::string()>& convert);

// describeConverted of textToRbf(text).
std::string describeText(std::string_view text);

}  // namespace halvane
