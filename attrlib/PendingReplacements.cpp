/*
 * Runs the create, link, rename and remove steps of a replacement under lock_, while files_ lists
 * the named temporaries not yet renamed or removed. A name enters the list in create() and leaves
 * it through rename(), remove() or abandonAll(). The last also sets ending_, after which create(),
 * link() and rename() fail with kEnding.
 */
#include "PendingReplacements.h"

#include <algorithm>

#include "halvane/IFile.h"

namespace halvane {

namespace {

const char16_t kEnding[] = u"the process is ending";

}  // namespace

PendingReplacements& PendingReplacements::instance() {
    // Never destroyed: a signal may arrive while the process exits.
    static PendingReplacements* pending = new PendingReplacements;
    return *pending;
}

bool PendingReplacements::create(const SystemTarget& target, SystemFile& file, QuorString& temporary, bool& refused,
                                 QuorString& reason) {
    std::lock_guard<std::mutex> guard(lock_);
    refused = false;
    if (ending_) {
        reason = kEnding;
        return false;
    }
    // Room first, so that a file once made is always recorded.
    files_.reserve(files_.size() + 1);
    if (!systemCreateBeside(target, file, temporary, refused, reason)) return false;
    // An empty name means the file has no directory entry to remove later.
    if (!temporary.isEmpty()) files_.push_back(temporary);
    return true;
}

bool PendingReplacements::link(SystemFile file, const QuorString& target, QuorString& reason) {
    std::lock_guard<std::mutex> guard(lock_);
    if (ending_) {
        reason = kEnding;
        return false;
    }
    return systemLink(file, target, reason);
}

bool PendingReplacements::rename(const QuorString& temporary, const QuorString& target, QuorString& reason) {
    std::lock_guard<std::mutex> guard(lock_);
    if (ending_) {
        reason = kEnding;
        return false;
    }
    // On failure the name stays listed, so remove() or abandonAll() can still delete the file.
    if (!systemRename(temporary, target, reason)) return false;
    // erase() needs a found entry: `temporary` must be a name that create() recorded and that is
    // still listed.
    files_.erase(std::find(files_.begin(), files_.end(), temporary));
    return true;
}

void PendingReplacements::remove(const QuorString& temporary) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find(files_.begin(), files_.end(), temporary);
    if (it == files_.end()) return;  // already removed by abandonAll
    systemRemove(temporary);
    files_.erase(it);
}

void PendingReplacements::abandonAll() {
    std::lock_guard<std::mutex> guard(lock_);
    // Set under the lock, so a create() waiting for it then sees the flag and makes no file.
    ending_ = true;
    for (const QuorString& file : files_) systemRemove(file);
    files_.clear();
}

void QuorAbandonReplacements() { PendingReplacements::instance().abandonAll(); }

}  // namespace halvane
