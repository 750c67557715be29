/*
 * Circulates a fixed set of blocks between two threads: takeEmpty hands one out, post puts it in
 * the ring, takeFull passes on the oldest and giveBack returns it for reuse. One mutex guards the
 * lists and flags, but a block's bytes are used outside it, by whichever side holds the block.
 * After close the posted blocks still drain; stop ends both waits.
 */
#include "CallQueue.h"

namespace halvane {

// At least two, so that one block can be filled while another is replayed.
CallQueue::CallQueue(uint32_t blocks, size_t blockBytes) : budget_(blocks < 2 ? 2 : blocks), blockBytes_(blockBytes) {
    made_.reserve(budget_);
    empty_.reserve(budget_);
    full_.resize(budget_);
}

CallBlock* CallQueue::takeEmpty(size_t bytes) {
    CallBlock* block;
    {
        std::unique_lock lock(mutex_);
        emptyReady_.wait(lock, [&] { return stopped_ || !empty_.empty() || made_.size() < budget_; });
        if (stopped_) return nullptr;
        if (empty_.empty()) {
            made_.push_back(std::make_unique<CallBlock>());
            block = made_.back().get();
        } else {
            block = empty_.back();
            empty_.pop_back();
        }
    }
    // The block is this side's alone now. One grown for a long token goes
    // back to the usual size, so that the budget holds again.
    size_t wanted = bytes > blockBytes_ ? bytes : blockBytes_;
    if (block->capacity != wanted) {
        // Freed first, so that old and new bytes are never held together.
        block->bytes.reset();
        block->capacity = 0;  // until the new bytes are there
        block->bytes.reset(new uint8_t[wanted]);
        block->capacity = wanted;
    }
    block->used = 0;
    return block;
}

void CallQueue::post(CallBlock* block) {
    {
        std::lock_guard lock(mutex_);
        // With budget_ 4, fullFirst_ 3 and fullCount_ 2 the block goes to place 1. The ring cannot
        // overflow while each block is posted once per takeEmpty.
        full_[(fullFirst_ + fullCount_) % budget_] = block;
        ++fullCount_;
    }
    fullReady_.notify_one();
}

void CallQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    fullReady_.notify_one();
}

CallBlock* CallQueue::takeFull() {
    std::unique_lock lock(mutex_);
    fullReady_.wait(lock, [&] { return stopped_ || closed_ || fullCount_ > 0; });
    if (stopped_ || fullCount_ == 0) return nullptr;
    CallBlock* block = full_[fullFirst_];
    fullFirst_ = (fullFirst_ + 1) % budget_;
    --fullCount_;
    return block;
}

void CallQueue::giveBack(CallBlock* block) {
    {
        std::lock_guard lock(mutex_);
        empty_.push_back(block);
    }
    emptyReady_.notify_one();
}

void CallQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    emptyReady_.notify_all();
    fullReady_.notify_all();
}

}  // namespace halvane
