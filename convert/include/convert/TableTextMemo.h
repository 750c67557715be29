// The written text of tables a writer meets again, for copying when it
// writes the same table at the same depth once more: a file stores a table
// that several places hold only once, and its text is the same each time
// it is written at one depth. A table's text is kept from its second
// writing on, so a table written once costs one bit; the kept texts share
// a fixed budget, and past it tables are written in full as before.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace halvane {

// Where an OutputBuffer copies what passes through it while copying: the
// bytes go to `texts` from `size` on, and the copy is lost once they would
// pass `limit`. The room up to `limit` is fixed, so the bytes may come from
// `texts` itself, a kept text copied into the one being kept.
struct OutputCopy {
    uint8_t* texts = nullptr;
    size_t size = 0;
    size_t limit = 0;
    bool lost = false;

    void take(const uint8_t* bytes, uint32_t count) {
        if (count == 0) return;  // memcpy must not get a null pointer, even for no bytes
        if (lost || count > limit - size) {
            lost = true;
            return;
        }
        std::memcpy(texts + size, bytes, count);
        size += count;
    }
};

class TableTextMemo {
public:
    // Kept texts in all, in bytes, for one writer of `threads` threads.
    static uint32_t budgetFor(uint32_t threads);
    // Longer texts are not kept: a table that large is met again rarely,
    // and a copy of it saves little over writing it.
    static constexpr uint32_t kLongest = 64u << 10;

    // For a tree of `tables` tables.
    TableTextMemo(uint32_t tables, uint32_t budget);

    // Writes table `table` at `depth` to `out`, an OutputBuffer: a copy of
    // its text when kept, else through `writeTable()`, keeping the text
    // when this is the table's second writing and the budget has room.
    template <class Out, class WriteTable>
    void write(Out& out, uint32_t table, uint32_t depth, const WriteTable& writeTable) {
        Use use = this->use(table, depth);
        if (!use.text.empty()) return out.write(use.text.data(), static_cast<uint32_t>(use.text.size()));
        if (!use.keep) return writeTable();
        out.startCopy(startKeeping());
        try {
            writeTable();
        } catch (...) {
            out.endCopy();
            copy_.lost = true;
            kept(table, depth);
            throw;
        }
        out.endCopy();
        kept(table, depth);
    }

private:
    struct Use {
        std::string_view text;  // kept text to copy, or empty
        bool keep = false;
    };
    // 16 bytes, so that a probe reads one line of the cache.
    struct Slot {
        uint32_t table = 0;  // plus one; 0: empty
        uint32_t depth = 0;
        uint32_t at = 0;  // in `texts_`, which the budget keeps below 4 GiB
        uint32_t length = 0;
    };

    Use use(uint32_t table, uint32_t depth);
    OutputCopy& startKeeping();
    void kept(uint32_t table, uint32_t depth);
    Slot& slotFor(uint32_t table, uint32_t depth);
    void grow();

    // Frees the room of the texts, `bytes` long.
    struct FreeTexts {
        size_t bytes;
        void operator()(uint8_t* texts) const;
    };

    std::vector<uint64_t> seen_;  // a bit per table: written before
    std::vector<Slot> slots_;     // open addressing, a power of two in size; made at the first keeping
    size_t filled_ = 0;
    // Room for the whole budget, taken at the first keeping in large memory
    // (huge pages where there are), filled from the front.
    std::unique_ptr<uint8_t, FreeTexts> texts_;
    size_t used_ = 0;
    uint32_t budget_;
    size_t keptFrom_ = 0;  // where the text being kept starts in `texts_`
    bool keeping_ = false;
    OutputCopy copy_;
};

// Writes table `table` at `depth` through `memo` as above, or, with no
// memo, through `writeTable()`.
template <class Out, class WriteTable>
void writeTableWith(TableTextMemo* memo, Out& out, uint32_t table, uint32_t depth, const WriteTable& writeTable) {
    if (memo)
        memo->write(out, table, depth, writeTable);
    else
        writeTable();
}

}  // namespace halvane
