// The blocks of recorded calls between the thread that records them and
// the thread that replays them. At most `blocks` blocks exist, made as they
// are first needed: one being filled, one being replayed, the rest waiting
// in order. So the recorder waits when the replay falls behind, and memory
// stays within the budget (a block grown for one long key or string aside).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "CallBlock.h"

namespace halvane {

class CallQueue {
public:
    CallQueue(uint32_t blocks, size_t blockBytes);

    // Recording side. An empty block of at least `bytes` capacity, waiting
    // for one to come back when all are in use; null once stopped.
    CallBlock* takeEmpty(size_t bytes);
    // Queues a block taken from takeEmpty, for the replay.
    void post(CallBlock* block);
    // Nothing more is posted: takeFull returns null once the queue is empty.
    void close();

    // Replaying side. The oldest posted block, waiting for one; null once
    // closed and empty, or stopped.
    CallBlock* takeFull();
    void giveBack(CallBlock* block);

    // Ends the exchange at once on both sides; blocks still queued are not
    // replayed.
    void stop();

private:
    const uint32_t budget_;
    const size_t blockBytes_;
    std::mutex mutex_;
    std::condition_variable emptyReady_;
    std::condition_variable fullReady_;
    std::vector<std::unique_ptr<CallBlock>> made_;
    std::vector<CallBlock*> empty_;
    std::vector<CallBlock*> full_;  // a ring of budget_ places, so that posting allocates nothing
    size_t fullFirst_ = 0;
    size_t fullCount_ = 0;
    bool closed_ = false;
    bool stopped_ = false;
};

}  // namespace halvane
