/*
 * Wraps the pointer-based attribute interfaces in views that hold what they are given in a
 * unique_ptr. Every call into those interfaces runs inside throwAsError, and a returned raw
 * pointer gets its owner there at once. The usual path is openFile, LoadedRbf::load, root, then
 * entries by index or key.
 */
#include "halvane/Tree.h"

namespace halvane {

// Nothing is copied here: the result points at the bytes getValueString returned and lasts no
// longer than they do.
std::string_view EntryView::string() const {
    return throwAsError([&] {
        uint32_t length = 0;
        const char* bytes = value_->getValueString(length);
        return std::string_view(bytes, length);
    });
}

bool EntryView::boolean() const {
    return throwAsError([&] { return value_->getValueBoolean(); });
}

float EntryView::floating() const {
    return throwAsError([&] { return value_->getValueFloat(); });
}

int32_t EntryView::integer() const {
    return throwAsError([&] { return value_->getValueInteger(); });
}

TableView EntryView::table() const {
    return TableView(throwAsError([&] { return std::unique_ptr<IAttributeTable>(value_->getValueTable()); }));
}

EntryView TableView::operator[](uint32_t index) const {
    return EntryView(throwAsError([&] { return std::unique_ptr<IAttributeValue>(table_->getChild(index)); }));
}

// A linear search: the first entry with an equal key wins, and a miss costs a pass over the whole
// table.
std::optional<EntryView> TableView::find(std::string_view key) const {
    for (EntryView entry : *this)
        if (entry.key() == key) return entry;
    return std::nullopt;
}

// If this throws part-way, the builder keeps the entries already fed to it.
void TableView::replayInto(IAttributeBuilder& builder) const {
    throwAsError([&] { replay(*table_, builder); });
}

LoadedRbf LoadedRbf::load(IFile& file, const LoadOptions& options) {
    auto loaded = std::make_unique<RbfAttributeFile>();
    loaded->setSortValues(options.sortValues);
    throwAsError([&] { loaded->load(&file); });
    return LoadedRbf(std::move(loaded));
}

// The file object lives only until this returns.
LoadedRbf LoadedRbf::load(std::string_view utf8Path, const LoadOptions& options) {
    std::unique_ptr<IFile> file = openFile(utf8Path, eFileOpenRead);
    return load(*file, options);
}

TableView LoadedRbf::root() const {
    return TableView(throwAsError([&] { return std::unique_ptr<IAttributeTable>(file_->getRootTable()); }));
}

std::unique_ptr<IFile> openFile(std::string_view utf8Path, eFileOpenMode mode) {
    return throwAsError([&] { return std::unique_ptr<IFile>(QuorOpenFile(QuorString::fromUtf8(utf8Path), mode)); });
}

}  // namespace halvane
