// The recording side of runBuilderPipeline: a builder that packs each call
// into the current block and hands full blocks to the thread that replays
// them into the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <thread>

#include "CallBlock.h"
#include "CallQueue.h"
#include "TextNumbers.h"
#include "convert/BuilderPipeline.h"
#include "halvane/QuorException.h"

namespace halvane {

// An exception caught on one thread, to be thrown again on another: a
// QuorException* chain owned here until then, anything else as an
// exception_ptr.
struct CaughtError {
    std::unique_ptr<QuorException> records;
    std::exception_ptr other;

    // Inside a catch block only.
    void capture() noexcept;
    explicit operator bool() const { return records || other; }
    [[noreturn]] void raise();
};

class CallPipeline final : public IAttributeBuilder {
public:
    // Thrown out of a recorded call when the replay has failed, to end the
    // reading; finish() then throws the replay's error.
    struct Stopped {};

    // With `numbered`, the target as an RBF writer, keys and string values
    // pass to it by number after their text's first time.
    CallPipeline(IAttributeBuilder& target, RbfWriter* numbered, const PipelineShape& shape);
    // Stops the replay thread if finish() has not ended it.
    ~CallPipeline() override;
    CallPipeline(const CallPipeline&) = delete;
    CallPipeline& operator=(const CallPipeline&) = delete;

    void setKey(const char* bytes, uint32_t count) override;
    void setValueInteger(int32_t value) override;
    void setValueFloat(float value) override;
    void setValueString(const char* bytes, uint32_t count) override;
    void setValueBoolean(bool value) override;
    void setValueTable(uint32_t tableIndex) override;
    void pushTable() override;
    uint32_t popTable() override;
    void setTable() override;

    // After the last call, or once the reading failed with `readError`:
    // replays the calls still held and waits for the replay to end. Throws
    // a replayed call's error, else `readError`.
    void finish(CaughtError readError);

private:
    uint8_t* reserve(size_t bytes) {
        if (size_t(end_ - cursor_) < bytes) handOff(bytes);
        uint8_t* at = cursor_;
        cursor_ += bytes;
        return at;
    }
    void recordTag(CallTag tag) { *reserve(1) = uint8_t(tag); }
    void recordWord(CallTag tag, uint32_t word);
    void recordBytes(CallTag tag, const char* bytes, uint32_t count);
    // A key or string value: by its number, given with its bytes the first
    // time; as bytes alone (`plain`) when not numbered.
    void recordText(CallTag plain, CallTag given, CallTag byNumber, const char* bytes, uint32_t count);
    // Passes on the block being filled and takes an empty one of at least
    // `bytes`.
    void handOff(size_t bytes);
    // The calls of the block being filled, replayed on this thread: no
    // replay thread runs.
    void replayHere();
    // The replay thread.
    void replayQueued() noexcept;

    CallQueue queue_;
    IAttributeBuilder& target_;
    RbfWriter* numbered_;
    TextNumbers numbers_;    // keys and string values alike
    CallReplayer replayer_;  // when no replay thread runs
    CallBlock* block_ = nullptr;
    uint8_t* cursor_ = nullptr;  // in block_, where the next call goes
    uint8_t* end_ = nullptr;
    uint32_t pops_ = 0;
    bool threadTried_ = false;
    bool replayFailedHere_ = false;
    std::thread thread_;
    CaughtError replayError_;  // set by the replay thread; read once it has been joined
};

}  // namespace halvane
