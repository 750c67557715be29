#include "ReplacingOutput.h"

#include <algorithm>
#include <cstring>

#include "PendingReplacements.h"
#include "halvane/QuorException.h"

namespace halvane {

namespace {

QuorException* writeError(const QuorString& path, const QuorString& reason) {
    return new QuorException(nullptr, u"Cannot write file '%s': %s", path, reason);
}

}  // namespace

bool ReplacingOutput::open(QuorString& reason) {
    if (!systemFindTarget(path_, target_, reason)) return false;
    if (target_.special) {
        if (!systemOpen(target_.name, true, out_, reason)) return false;
        haveOut_ = true;
        state_ = eState::InPlace;
        return true;
    }
    if (target_.exists && systemOpenOld(target_.name, old_, reason)) {
        haveOld_ = true;
        scratch_ = takeFileBlock();
        state_ = eState::Comparing;
        return true;
    }
    // A new output, or an old one that cannot be read to compare.
    bool refused = false;
    if (createNew(refused, reason)) {
        state_ = eState::Writing;
        return true;
    }
    if (!refused || !target_.exists || !systemOpenInPlace(target_.name, out_, reason)) return false;
    haveOut_ = true;
    state_ = eState::InPlace;
    return true;
}

bool ReplacingOutput::createNew(bool& refused, QuorString& reason) {
    if (!PendingReplacements::instance().create(target_, out_, temporary_, refused, reason)) return false;
    haveOut_ = true;
    return true;
}

void ReplacingOutput::write(const unsigned char* in, size_t count) {
    while (state_ == eState::Comparing && count > 0) {
        size_t n = std::min(count, kFileBlock), got = 0;
        QuorString reason;
        if (!systemReadAt(old_, matched_, scratch_.get(), n, got, reason)) got = 0;
        size_t same = std::memcmp(scratch_.get(), in, got) == 0 ? got : 0;  // bytes one by one at a difference
        while (same < got && scratch_.get()[same] == in[same]) ++same;
        matched_ += same;
        in += same;
        count -= same;
        if (same < n) leaveComparing();
    }
    if (count > 0) writeOut(in, count);
}

// At the first difference: the agreeing bytes go to a new file, or, where
// none may be made, the old file is written from the difference on.
void ReplacingOutput::leaveComparing() {
    bool refused = false;
    QuorString reason;
    if (!createNew(refused, reason)) {
        if (!refused || !systemOpenInPlace(target_.name, out_, reason) || !systemSeek(out_, matched_, reason))
            throw writeError(path_, reason);
        haveOut_ = true;
        written_ = matched_;
        state_ = eState::InPlace;
        return;
    }
    state_ = eState::Writing;
    for (uint64_t copied = 0; copied < matched_;) {
        size_t n = size_t(std::min<uint64_t>(kFileBlock, matched_ - copied)), got = 0;
        if (!systemReadAt(old_, copied, scratch_.get(), n, got, reason)) throw writeError(path_, reason);
        if (got == 0) throw writeError(path_, QuorString(u"the old file became shorter while it was replaced"));
        if (!systemWrite(out_, scratch_.get(), got, reason)) throw writeError(path_, reason);
        copied += got;
    }
}

void ReplacingOutput::writeOut(const unsigned char* in, size_t count) {
    QuorString reason;
    if (!systemWrite(out_, in, count, reason)) throw writeError(path_, reason);
    written_ += count;
}

void ReplacingOutput::commit() {
    QuorString reason;
    if (state_ == eState::Comparing) {
        // Equal so far: equal if the old file ends here too. Where its time
        // cannot be set, it is replaced all the same.
        size_t got = 0;
        if (systemReadAt(old_, matched_, scratch_.get(), 1, got, reason) && got == 0 && systemTouch(old_, reason)) {
            closeFiles();
            state_ = eState::Done;
            return;
        }
        leaveComparing();
    }
    if (state_ == eState::InPlace && !target_.special && !systemTruncate(out_, written_, reason))
        throw writeError(path_, reason);
    // An unnamed new file takes its name while open, since its descriptor is
    // all that leads to it; the file systems that make such files report
    // nothing more when it closes.
    bool unnamed = state_ == eState::Writing && temporary_.isEmpty();
    if (unnamed && !PendingReplacements::instance().link(out_, target_.name, reason)) {
        closeFiles();
        throw new QuorException(nullptr, u"Cannot replace file '%s': %s", path_, reason);
    }
    // Both closed before a named new file takes the name: Windows moves no
    // file over one that is open.
    bool closed = !haveOut_ || systemClose(out_, reason);
    haveOut_ = false;
    closeFiles();
    if (!closed) throw new QuorException(nullptr, u"Cannot close file '%s': %s", path_, reason);
    if (state_ == eState::Writing && !unnamed &&
        !PendingReplacements::instance().rename(temporary_, target_.name, reason))
        throw new QuorException(nullptr, u"Cannot replace file '%s': %s", path_, reason);
    temporary_.clear();
    state_ = eState::Done;
}

void ReplacingOutput::abandon() noexcept {
    closeFiles();
    if (!temporary_.isEmpty()) {
        PendingReplacements::instance().remove(temporary_);
        temporary_.clear();
    }
    state_ = eState::Done;
}

void ReplacingOutput::closeFiles() noexcept {
    QuorString ignored;
    if (haveOut_) systemClose(out_, ignored);
    if (haveOld_) systemClose(old_, ignored);
    haveOut_ = haveOld_ = false;
}

}  // namespace halvane
