/*
 * Loads an RBF file by reading, checking and preparing an image in a fixed order, then hands out
 * tables and trees built on that image. Until a load succeeds, getRootTable() and getTree() throw,
 * while the counts report 0 and isCanonical() reports false.
 */
#include "halvane/RbfAttributeFile.h"

#include "RbfImage.h"
#include "halvane/QuorException.h"

namespace halvane {

struct RbfAttributeFile::Impl {
    RbfImage image;
    bool loaded = false;
    bool sort = true;
};

RbfAttributeFile::RbfAttributeFile() : impl_(new Impl) {}
RbfAttributeFile::~RbfAttributeFile() = default;

// Takes effect at the next load(), which passes the flag to rbfPrepareOrder(); an image already
// loaded keeps its order.
void RbfAttributeFile::setSortValues(bool sort) { impl_->sort = sort; }

void RbfAttributeFile::load(IFile* file) {
    // Nothing of an earlier file survives, and nothing of this one is
    // visible unless all of it passed.
    impl_->loaded = false;
    impl_->image = RbfImage();
    if (!file) throw new QuorException(nullptr, u"no file to load RBF from");
    RbfImage image;
    rbfReadImage(file, image);
    rbfCheckRecords(image);
    // Must follow rbfCheckRecords(), because the graph check uses index entries, table numbers and
    // string offsets without testing their range.
    rbfCheckGraph(image);
    rbfPrepareKeys(image);
    rbfPrepareOrder(image, impl_->sort);
    impl_->image = std::move(image);
    impl_->loaded = true;
}

IAttributeTable* RbfAttributeFile::getRootTable() {
    if (!impl_->loaded) throw new QuorException(nullptr, u"no RBF file is loaded");
    return rbfMakeTable(impl_->image, impl_->image.root);
}

RbfTree RbfAttributeFile::getTree() const {
    if (!impl_->loaded) throw new QuorException(nullptr, u"no RBF file is loaded");
    return RbfTree(impl_->image);
}

uint32_t RbfAttributeFile::getTableCount() const { return impl_->loaded ? impl_->image.tables : 0; }
uint32_t RbfAttributeFile::getDataCount() const { return impl_->loaded ? impl_->image.data : 0; }
uint32_t RbfAttributeFile::getKeyCount() const { return impl_->loaded ? impl_->image.keys : 0; }
bool RbfAttributeFile::isCanonical() const { return impl_->loaded && (impl_->image.flags & kRbfFlagCanonical) != 0; }

}  // namespace halvane
