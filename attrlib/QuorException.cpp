#include "halvane/QuorException.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace halvane {

namespace {

std::string withSlashes(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

}  // namespace

QuorException::QuorException(const QuorString& file, uint32_t line, const QuorString& message, QuorException* previous)
    : file(file), line(line), message(message), previous(previous) {}

QuorString QuorException::sourceName(const char* compilerPath) {
    // This file's own name shows how the compiler spells the top of the
    // tree: nothing when the build maps it away, else an absolute path.
    std::string self = withSlashes(__FILE__);
    std::string_view here = "attrlib/QuorException.cpp";
    std::string root = self.ends_with(here) ? self.substr(0, self.size() - here.size()) : std::string();

    std::string name = withSlashes(compilerPath);
    if (name.starts_with(root)) name.erase(0, root.size());
    size_t base = name.rfind('/') + 1;  // 0 without a folder
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > base) name.erase(dot);
    return QuorString::fromUtf8(name);
}

QuorException::~QuorException() {
    // Unlink iteratively so that a long chain cannot exhaust the stack.
    QuorException* next = previous;
    while (next) {
        QuorException* after = next->previous;
        next->previous = nullptr;
        delete next;
        next = after;
    }
}

}  // namespace halvane
