// Builds an attribute tree from a stream of calls and writes it as RBF.
//
// Call sequence (the text reader drives it this way):
//   [setCachingEnabled(false)] initialise()
//   then any mix of
//     setKey(...)                       the pending key
//     setValueInteger/Float/String/Boolean(...), setValueTable(n)
//                                       the pending value
//     pushTable()                       opens a table; the pending key is held back
//                                       and the pending value dropped
//     popTable() -> n                   closes it; the held-back key is pending again,
//                                       no value is pending
//     setTable()                        stores pending key + value in the innermost open
//                                       table; afterwards nothing is pending
//   writeToFile(file, canonical)        the pending value is the root and must be a
//                                       table; with no value pending, an empty root
//                                       table is made (and counted) and stays pending
// Misuse (setTable without a pending key and value or without an open
// table, popTable with none open, nesting past kRbfMaxDepth, a table number
// that does not exist, writing while tables are open) throws a
// QuorException* and leaves the writer usable.
#pragma once

#include <cstdint>
#include <memory>

#include "attrlib/IFile.h"

class RbfWriter {
public:
    RbfWriter();
    ~RbfWriter();
    RbfWriter(const RbfWriter&) = delete;
    RbfWriter& operator=(const RbfWriter&) = delete;

    // Caching (on by default) stores identical strings, data items and
    // tables once. Takes effect at initialise().
    void setCachingEnabled(bool enabled);
    // Starts an empty tree; drops anything held before.
    void initialise();

    void setKey(const char* bytes, uint32_t count);
    void setValueInteger(int32_t value);
    void setValueFloat(float value);
    void setValueString(const char* bytes, uint32_t count);
    void setValueBoolean(bool value);
    void setValueTable(uint32_t tableIndex);

    void pushTable();
    uint32_t popTable();
    void setTable();

    // Replays the whole tree into `target` (initialised, normally with
    // caching on) through its public calls, each table's entries ordered by
    // key text, so that tables equal once sorted are merged there.
    void rewriteInAltLayout(RbfWriter* target);
    // Writes the RBF file. `canonical` selects the canonical layout (flag bit 0).
    void writeToFile(IFile* file, bool canonical);

    // Live counters, for the statistics; reading them changes nothing, at
    // any point of the call sequence. String bytes is the size of the
    // string block, length fields included. Bytes saved is the size of the
    // file this writer would write with caching off minus the size of the
    // one it writes, capped at 4294967295.
    uint32_t getTableCount() const;
    uint32_t getKeyCount() const;
    uint32_t getDataCount() const;
    uint32_t getIndexCount() const;
    uint32_t getStringCount() const;
    uint32_t getStringBytes() const;
    uint32_t getBytesSavedByCaching() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
