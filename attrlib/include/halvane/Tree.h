// A loaded RBF file and its tree as owning handles, in the manner of a
// modern C++ value API: no raw pointers to delete, text as string views,
// errors as halvane::Error.
//
//   halvane::LoadedRbf file = halvane::LoadedRbf::load("units.rbf");
//   for (halvane::EntryView entry : file.root())
//       if (entry.type() == eAttributeInteger) use(entry.key(), entry.integer());
//
// Views borrow from the loaded file, as a string_view borrows from its
// string: none may outlive the LoadedRbf it came from.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "halvane/Error.h"
#include "halvane/IAttributeBuilder.h"
#include "halvane/IAttributeTable.h"
#include "halvane/IFile.h"
#include "halvane/RbfAttributeFile.h"
#include "halvane/Replay.h"

namespace halvane {

class TableView;

// One entry of a table: its key and its value.
class EntryView {
public:
    explicit EntryView(std::unique_ptr<IAttributeValue> value) : value_(std::move(value)) {}

    std::string_view key() const { return keyOf(*value_); }
    // An eAttributeType code, or a code the library does not know.
    uint32_t type() const { return value_->getType(); }
    // The value; each throws an Error when the entry holds another type.
    // A string is the bytes as stored, valid while the file stays loaded.
    std::string_view string() const;
    bool boolean() const;
    float floating() const;
    int32_t integer() const;
    TableView table() const;
    // Calls the member of `visitor` that the type names (see visitValue).
    template <class Visitor>
    decltype(auto) visit(Visitor&& visitor) const {
        return visitValue(*value_, std::forward<Visitor>(visitor));
    }

    IAttributeValue& view() const { return *value_; }

private:
    std::unique_ptr<IAttributeValue> value_;
};

// A table: its entries in the order the file was loaded with.
class TableView {
public:
    explicit TableView(std::unique_ptr<IAttributeTable> table) : table_(std::move(table)) {}

    uint32_t size() const { return table_->getChildCount(); }
    bool empty() const { return size() == 0; }
    // The entry at `index`, which must be below size().
    EntryView operator[](uint32_t index) const;
    // The first entry whose key is `key`, if any.
    std::optional<EntryView> find(std::string_view key) const;
    // The table's number in the file: two views of one shared table give
    // the same number.
    uint32_t number() const { return table_->getTableNumber(); }
    // Plays the entries into `builder` (see replay).
    void replayInto(IAttributeBuilder& builder) const;

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = EntryView;
        using difference_type = std::ptrdiff_t;

        iterator(const TableView* table, uint32_t index) : table_(table), index_(index) {}
        EntryView operator*() const { return (*table_)[index_]; }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const iterator& other) const { return index_ == other.index_; }

    private:
        const TableView* table_;
        uint32_t index_;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }

    IAttributeTable& view() const { return *table_; }

private:
    std::unique_ptr<IAttributeTable> table_;
};

struct LoadOptions {
    // Each table's entries ordered by key text, byte-wise, ties in file
    // order; false keeps the file's order.
    bool sortValues = true;
};

// A loaded and validated RBF file. Movable, not copyable.
class LoadedRbf {
public:
    // Reads `file` from where it stands to its end. Throws an Error naming
    // the problem when the bytes are not a sound RBF file.
    static LoadedRbf load(IFile& file, const LoadOptions& options = {});
    // Opens the file `utf8Path` names and loads it.
    static LoadedRbf load(std::string_view utf8Path, const LoadOptions& options = {});

    TableView root() const;
    // Written in the canonical layout (flag bit 0).
    bool canonical() const { return file_->isCanonical(); }

    RbfAttributeFile& file() const { return *file_; }

private:
    explicit LoadedRbf(std::unique_ptr<RbfAttributeFile> file) : file_(std::move(file)) {}
    std::unique_ptr<RbfAttributeFile> file_;
};

// Opens the file `utf8Path` names; throws an Error when it cannot.
std::unique_ptr<IFile> openFile(std::string_view utf8Path, eFileOpenMode mode);

}  // namespace halvane
