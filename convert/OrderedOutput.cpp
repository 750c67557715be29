#include "convert/OrderedOutput.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "LargeMemory.h"
#include "halvane/QuorException.h"

namespace halvane {

namespace {

struct Block {
    uint8_t* bytes = nullptr;  // kOrderedBlockBytes of the run's slab
    uint32_t used = 0;
};

struct PieceState {
    std::deque<Block*> ready;  // filled blocks, in order, not yet written
    bool done = false;
    QuorException* error = nullptr;  // owned until thrown
    std::exception_ptr otherError;
};

// Everything the threads share, under one lock. A block may be taken by the
// piece being written out (the head) whenever one is free; other pieces
// leave the last free block to the head, so the head can always go on and
// the workers never wait on each other in a circle.
//
// The blocks are cut from one slab of large memory, which is taken as the
// blocks are first written: in huge pages, not one 4 KB page at a time.
class Run {
public:
    Run(uint32_t threads, size_t count)
        : pieces_(count),
          budget_(std::max(threads * kOrderedBlocksPerThread + 1, kOrderedMinBlocks)),
          blocks_(budget_),
          slab_(static_cast<uint8_t*>(largeAllocate(size_t(budget_) * kOrderedBlockBytes))) {
        // Free from the start, the first block on top: blocks are taken in
        // slab order, and one handed back is taken again before a new one.
        free_.reserve(budget_);
        for (uint32_t i = budget_; i-- > 0;) {
            blocks_[i].bytes = slab_ + size_t(i) * kOrderedBlockBytes;
            free_.push_back(&blocks_[i]);
        }
    }
    ~Run() {
        for (PieceState& p : pieces_) delete p.error;
        largeFree(slab_, size_t(budget_) * kOrderedBlockBytes);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Null once the run is cancelled.
    Block* take(size_t piece) {
        std::unique_lock lock(mutex_);
        workersWake_.wait(lock, [&] { return cancelled_ || free_.size() > (piece == head_ ? 0u : 1u); });
        if (cancelled_) return nullptr;
        Block* b = free_.back();
        free_.pop_back();
        return b;
    }
    void deliver(size_t piece, Block* block) {
        std::lock_guard lock(mutex_);
        pieces_[piece].ready.push_back(block);
        writerWake_.notify_one();
    }
    // The next piece to write, or false when none is left or the run is over.
    bool next(size_t& piece) {
        std::lock_guard lock(mutex_);
        if (cancelled_ || next_ == pieces_.size()) return false;
        piece = next_++;
        return true;
    }
    void finish(size_t piece, QuorException* error, std::exception_ptr other) {
        std::lock_guard lock(mutex_);
        PieceState& p = pieces_[piece];
        p.done = true;
        p.error = error;
        p.otherError = std::move(other);
        writerWake_.notify_one();
    }
    bool cancelled() {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }
    void cancel() {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        workersWake_.notify_all();
    }

    // Writes the pieces in order; throws the first piece's error.
    void writeAll(IFile* output) {
        for (size_t piece = 0; piece < pieces_.size(); ++piece) {
            std::unique_lock lock(mutex_);
            head_ = piece;
            workersWake_.notify_all();
            PieceState& p = pieces_[piece];
            for (;;) {
                writerWake_.wait(lock, [&] { return !p.ready.empty() || p.done; });
                if (p.ready.empty()) break;
                Block* b = p.ready.front();
                p.ready.pop_front();
                lock.unlock();
                output->write(b->bytes, 1, b->used);
                b->used = 0;
                lock.lock();
                free_.push_back(b);
                workersWake_.notify_all();
            }
            if (p.error) {
                QuorException* e = p.error;
                p.error = nullptr;
                throw e;
            }
            if (p.otherError) std::rethrow_exception(p.otherError);
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable workersWake_;  // a block came free, the head moved, or the run ended
    std::condition_variable writerWake_;   // a block or the end of a piece arrived
    std::vector<PieceState> pieces_;
    std::vector<Block*> free_;   // blocks no piece holds
    uint32_t budget_;            // blocks in all
    std::vector<Block> blocks_;  // budget_ of them
    uint8_t* slab_;
    size_t head_ = 0;  // the piece being written out
    size_t next_ = 0;  // the next piece a worker takes
    bool cancelled_ = false;
};

// One piece's output: full blocks go to the run as they fill; the rest when
// the piece ends. Once the run is cancelled the first write throws and the
// later ones (a writer's flush while that passes) are dropped.
class PieceSink : public IFile {
public:
    PieceSink(Run& run, size_t piece) : run_(run), piece_(piece) {}

    void close() override {}
    size_t read(void*, size_t, size_t) override { return 0; }
    void write(const void* buffer, size_t itemSize, size_t count) override {
        const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
        size_t left = itemSize * count;
        while (left && !dropping_) {
            if (!block_ && !(block_ = run_.take(piece_))) {
                dropping_ = true;
                throw new QuorException(nullptr, u"output cancelled");
            }
            size_t n = std::min<size_t>(left, kOrderedBlockBytes - block_->used);
            std::memcpy(block_->bytes + block_->used, bytes, n);
            block_->used += uint32_t(n);
            bytes += n;
            left -= n;
            if (block_->used == kOrderedBlockBytes) handOver();
        }
    }
    void end() {
        if (block_ && block_->used) handOver();
    }

private:
    void handOver() {
        run_.deliver(piece_, block_);
        block_ = nullptr;
    }

    Run& run_;
    size_t piece_;
    Block* block_ = nullptr;
    bool dropping_ = false;
};

void work(Run& run, uint32_t worker, const std::function<void(size_t, IFile&, uint32_t)>& write) {
    size_t piece;
    while (run.next(piece)) {
        PieceSink sink(run, piece);
        QuorException* error = nullptr;
        std::exception_ptr other;
        try {
            write(piece, sink, worker);
        } catch (QuorException* e) {
            error = e;
        } catch (...) {
            other = std::current_exception();
        }
        sink.end();
        // A cancelled run's errors are nobody's: the writer has stopped.
        if (run.cancelled()) {
            delete error;
            return;
        }
        run.finish(piece, error, other);
    }
}

}  // namespace

void writeInOrder(IFile* output, uint32_t threads, size_t count,
                  const std::function<void(size_t piece, IFile& sink, uint32_t worker)>& write) {
    Run run(threads, count);
    std::vector<std::thread> workers;
    // Whatever ends the writing, the workers stop and are joined before the
    // run's state goes.
    struct Stop {
        Run& run;
        std::vector<std::thread>& workers;
        ~Stop() {
            run.cancel();
            for (std::thread& t : workers) t.join();
        }
    } stop{run, workers};
    for (uint32_t i = 0; i < threads; ++i) workers.emplace_back([&, i] { work(run, i, write); });
    run.writeAll(output);
}

}  // namespace halvane
