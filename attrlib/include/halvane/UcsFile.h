// A UCS localisation table: numbered texts, loaded from a UCS file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "halvane/QuorString.h"

namespace halvane {

class UcsFile {
public:
    UcsFile();
    ~UcsFile();
    UcsFile(const UcsFile&) = delete;
    UcsFile& operator=(const UcsFile&) = delete;

    // Loads the file at `path`, adding to (and for equal numbers replacing)
    // what is held. Throws a QuorException* naming the file, and the line for
    // a malformed line.
    void loadFromFile(const QuorString& path);
    // The same for a file already in memory; `name` stands for the file in
    // messages. The bytes are not kept.
    void loadFromMemory(const void* bytes, size_t size, const QuorString& name);
    // The text numbered `number`, owned by the table, or null.
    QuorString* operator[](uint32_t number);
    uint32_t getEntryCount() const;

private:
    void addEntries(std::u16string_view text, const QuorString& name);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace halvane
