/*
 * RbfTree copies the image's section pointers and keeps its address, so the image must have its
 * order prepared first and must outlive the tree and its children lists.
 */
#include "halvane/RbfTree.h"

#include "RbfImage.h"

namespace halvane {

RbfTree::RbfTree(const RbfImage& image)
    : image_(&image),
      tableAt_(image.tableAt),
      dataAt_(image.dataAt),
      keyAt_(image.keyAt),
      block_(image.block),
      order_(image.order),
      root_(image.root),
      keys_(image.keys),
      sortsEachTable_(image.viewsSort) {}

void RbfChildren::sortOwnCopy(const RbfTree& tree) {
    own_.assign(items_, items_ + count_);
    RbfSortScratch scratch;
    rbfSortRun(*tree.image_, own_.data(), count_, scratch);
    items_ = own_.data();
}

}  // namespace halvane
