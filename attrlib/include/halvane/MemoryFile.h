// An IFile over memory: reads from a byte range, or collects what is written.
// Used by the tests, the fuzz targets and the benchmarks.
#pragma once

#include <string>
#include <string_view>

#include "halvane/IFile.h"

namespace halvane {

class MemoryFile : public IFile {
public:
    MemoryFile() = default;                                         // for writing
    explicit MemoryFile(std::string_view input) : input_(input) {}  // for reading; not copied

    void close() override {}
    size_t read(void* buffer, size_t itemSize, size_t count) override;
    void write(const void* buffer, size_t itemSize, size_t count) override;
    int64_t size() override { return static_cast<int64_t>(input_.size()); }

    const std::string& written() const { return output_; }
    // Empties what was written, keeping the memory for the next writes.
    void clearWritten() { output_.clear(); }

private:
    std::string_view input_;
    size_t position_ = 0;
    std::string output_;
};

}  // namespace halvane
