// Builds an attribute tree from a stream of calls and writes it as RBF.
//
// The calls and their order are IAttributeBuilder's. Around them:
//   RbfWriter writer(settings);
//   ... the builder calls ...
//   writer.write(file);                 the pending value is the root and must be a
//                                       table; with no value pending, an empty root
//                                       table is made (and counted) and stays pending
// The steps beneath, for callers that take them one by one:
//   [setCachingEnabled(false)] initialise() ... writeToFile(file, canonical)
// Misuse (setTable without a pending key and value or without an open
// table, popTable with none open, nesting past kRbfMaxDepth, a table number
// that does not exist, writing while tables are open) throws a
// QuorException* and leaves the writer usable.
#pragma once

#include <cstdint>
#include <memory>

#include "halvane/IAttributeBuilder.h"
#include "halvane/IFile.h"

namespace halvane {

// The two layouts of an RBF file. Canonical: each table's entries ordered
// by key text and tables equal once sorted stored once (flag bit 0), so
// that equal trees give equal files.
enum class RbfLayout { Normal, Canonical };

struct RbfWriteSettings {
    bool cacheData = true;  // store identical strings, data items and tables once
    RbfLayout layout = RbfLayout::Normal;
};

class RbfWriter final : public IAttributeBuilder {
public:
    // Ready for the builder calls. The canonical layout is made by a second
    // pass over the tree as built, so the first pass runs uncached
    // whatever `cacheData` says; the second keeps the default caching.
    explicit RbfWriter(const RbfWriteSettings& settings);
    // Needs initialise() before the builder calls; writes the normal layout.
    RbfWriter();
    ~RbfWriter() override;
    RbfWriter(const RbfWriter&) = delete;
    RbfWriter& operator=(const RbfWriter&) = delete;

    // Caching (on by default) stores identical strings, data items and
    // tables once. Takes effect at initialise().
    void setCachingEnabled(bool enabled);
    // Whether the tree being built is cached, as fixed at initialise().
    bool isCaching() const;
    // Starts an empty tree; drops anything held before.
    void initialise();

    void setKey(const char* bytes, uint32_t count) override;
    void setValueInteger(int32_t value) override;
    void setValueFloat(float value) override;
    void setValueString(const char* bytes, uint32_t count) override;
    void setValueBoolean(bool value) override;
    void setValueTable(uint32_t tableIndex) override;

    void pushTable() override;
    uint32_t popTable() override;
    void setTable() override;

    // For a caller that reads on another thread and numbers the texts it
    // meets, so that each key and string value after the first of its text
    // passes as a number, which the writer looks up in an array instead of
    // hashing and searching the text (for an uncached tree, where strings
    // are never shared, that saves little). addText gives a new text, key or
    // string alike, the next number, from 0; the ByNumber calls then do
    // what setKey and setValueString do with that number's text. A number
    // not given throws.
    uint32_t addText(const char* bytes, uint32_t count);
    void setKeyByNumber(uint32_t number);
    void setValueStringByNumber(uint32_t number);

    // Replays the whole tree into `target` through the builder calls, each
    // table's entries ordered by key text; a second writer (initialised,
    // normally with caching on) then merges tables that are equal once sorted.
    void rewriteInAltLayout(IAttributeBuilder* target);
    // Writes the RBF file in the layout of the settings.
    void write(IFile& file);
    // Writes the tree as it was built; `canonical` sets flag bit 0 and is
    // true only for a writer that rewriteInAltLayout filled.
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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RbfLayout layout_ = RbfLayout::Normal;
};

}  // namespace halvane
