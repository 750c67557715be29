#include "CallPipeline.h"

#include <bit>
#include <cstring>
#include <system_error>

namespace halvane {

void CaughtError::capture() noexcept {
    try {
        throw;
    } catch (QuorException* e) {
        records.reset(e);
    } catch (...) {
        other = std::current_exception();
    }
}

void CaughtError::raise() {
    if (records) throw records.release();
    std::rethrow_exception(other);
}

CallPipeline::CallPipeline(IAttributeBuilder& target, RbfWriter* numbered, const PipelineShape& shape)
    : queue_(shape.blocks, shape.blockBytes), target_(target), numbered_(numbered), replayer_(target, numbered) {}

CallPipeline::~CallPipeline() {
    if (thread_.joinable()) {
        queue_.stop();
        thread_.join();
    }
}

void CallPipeline::setKey(const char* bytes, uint32_t count) {
    recordText(CallTag::Key, CallTag::KeyText, CallTag::KeyNumber, bytes, count);
}

void CallPipeline::setValueInteger(int32_t value) { recordWord(CallTag::Integer, uint32_t(value)); }

void CallPipeline::setValueFloat(float value) { recordWord(CallTag::Float, std::bit_cast<uint32_t>(value)); }

void CallPipeline::setValueString(const char* bytes, uint32_t count) {
    recordText(CallTag::String, CallTag::StringText, CallTag::StringNumber, bytes, count);
}

void CallPipeline::setValueBoolean(bool value) { recordTag(value ? CallTag::True : CallTag::False); }

void CallPipeline::setValueTable(uint32_t tableIndex) {
    // The replay knows the target's number only for the table it just closed.
    if (tableIndex != pops_)
        throw new QuorException(nullptr, u"A recorded setValueTable takes only the number that popTable just returned");
    recordTag(CallTag::ValueTable);
}

void CallPipeline::pushTable() { recordTag(CallTag::Push); }

uint32_t CallPipeline::popTable() {
    recordTag(CallTag::Pop);
    return ++pops_;
}

void CallPipeline::setTable() { recordTag(CallTag::Store); }

void CallPipeline::recordWord(CallTag tag, uint32_t word) {
    uint8_t* at = reserve(5);
    at[0] = uint8_t(tag);
    storeWord(at + 1, word);
}

void CallPipeline::recordBytes(CallTag tag, const char* bytes, uint32_t count) {
    uint8_t* at = reserve(5 + size_t(count));
    at[0] = uint8_t(tag);
    storeWord(at + 1, count);
    if (count > 0) std::memcpy(at + 5, bytes, count);
}

void CallPipeline::recordText(CallTag plain, CallTag given, CallTag byNumber, const char* bytes, uint32_t count) {
    TextNumbers::Numbered text =
        numbered_ ? numbers_.number(bytes, count) : TextNumbers::Numbered{TextNumbers::kNotNumbered, false};
    if (text.number == TextNumbers::kNotNumbered)
        recordBytes(plain, bytes, count);
    else if (text.isNew)
        recordBytes(given, bytes, count);
    else
        recordWord(byNumber, text.number);
}

void CallPipeline::handOff(size_t bytes) {
    if (block_ != nullptr) {
        block_->used = size_t(cursor_ - block_->bytes.get());
        // The replay thread starts with the first full block, so that a
        // small input costs no thread. Without one, the calls are replayed
        // here, a block at a time.
        if (!threadTried_) {
            threadTried_ = true;
            try {
                thread_ = std::thread([this] { replayQueued(); });
            } catch (const std::system_error&) {}
        }
        if (thread_.joinable()) {
            queue_.post(block_);
        } else {
            replayHere();
            queue_.giveBack(block_);
        }
        block_ = nullptr;
        cursor_ = end_ = nullptr;
    }
    block_ = queue_.takeEmpty(bytes);
    if (block_ == nullptr) throw Stopped{};
    cursor_ = block_->bytes.get();
    end_ = cursor_ + block_->capacity;
}

void CallPipeline::replayHere() {
    replayFailedHere_ = true;
    replayer_.replay(*block_);
    replayFailedHere_ = false;
}

void CallPipeline::replayQueued() noexcept {
    // A replayer of its own, on this thread's stack: what it reads and
    // writes for every call shares no cache line with the recording side's
    // cursor, which changes with every call.
    CallReplayer replayer(target_, numbered_);
    try {
        while (CallBlock* block = queue_.takeFull()) {
            replayer.replay(*block);
            queue_.giveBack(block);
        }
    } catch (...) {
        replayError_.capture();
        queue_.stop();
    }
}

void CallPipeline::finish(CaughtError readError) {
    if (block_ != nullptr && !replayFailedHere_) {
        block_->used = size_t(cursor_ - block_->bytes.get());
        if (thread_.joinable())
            queue_.post(block_);
        else
            replayHere();  // its error comes before readError
        block_ = nullptr;
    }
    if (thread_.joinable()) {
        queue_.close();
        thread_.join();
    }
    if (replayError_) replayError_.raise();
    if (readError) readError.raise();
}

namespace {

void runPipeline(IAttributeBuilder& target, RbfWriter* numbered, const PipelineShape& shape,
                 const BuilderReader& read) {
    CallPipeline pipeline(target, numbered, shape);
    CaughtError readError;
    try {
        read(pipeline);
    } catch (const CallPipeline::Stopped&) {
        // The replay failed: finish() throws its error.
    } catch (...) {
        readError.capture();
    }
    pipeline.finish(std::move(readError));
}

}  // namespace

void runBuilderPipeline(IAttributeBuilder& target, const PipelineShape& shape, const BuilderReader& read) {
    runPipeline(target, nullptr, shape, read);
}

void runBuilderPipeline(RbfWriter& target, const PipelineShape& shape, const BuilderReader& read) {
    // Uncached, every string value takes an entry of its own: numbering
    // would hold the texts twice more and save only the keys' lookups.
    runPipeline(target, target.isCaching() ? &target : nullptr, shape, read);
}

}  // namespace halvane
