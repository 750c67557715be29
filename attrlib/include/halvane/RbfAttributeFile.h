// Loads an RBF file and hands out read-only views of its tree. The file is
// validated completely by load(); afterwards no view can read out of bounds.
#pragma once

#include <cstdint>
#include <memory>

#include "halvane/IAttributeTable.h"
#include "halvane/IFile.h"
#include "halvane/RbfTree.h"

namespace halvane {

class RbfAttributeFile {
public:
    RbfAttributeFile();
    ~RbfAttributeFile();
    RbfAttributeFile(const RbfAttributeFile&) = delete;
    RbfAttributeFile& operator=(const RbfAttributeFile&) = delete;

    // On (the default): each table's children come ordered by key text,
    // byte-wise, ties in file order. Off: file order. Set before load().
    void setSortValues(bool sort);
    // Reads the whole file and validates it; throws a QuorException* naming
    // the problem and the record.
    void load(IFile* file);
    // The root table; the caller deletes it. Throws when nothing is loaded.
    // Every view must be deleted before the file loads again or is destroyed.
    IAttributeTable* getRootTable();
    // The same tree for reading directly (halvane/RbfTree.h), valid until
    // the file loads again or is destroyed. Throws when nothing is loaded.
    RbfTree getTree() const;

    uint32_t getTableCount() const;
    uint32_t getDataCount() const;
    uint32_t getKeyCount() const;
    bool isCanonical() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace halvane
