/*
 * Decodes a block of packed calls and makes them on the target in recorded order. Each case moves
 * `at` past its argument, so that the loop finds the next tag. The last popped table and the
 * writer's text numbers carry over between blocks, so one replayer must take all blocks in order.
 */
#include <bit>
#include <string_view>

#include "CallBlock.h"
#include "halvane/RbfWriter.h"

namespace halvane {

namespace {

// A recorded text: its length word and bytes; `at` moves past them.
std::string_view takeText(const uint8_t*& at) {
    // The view points into the block, with no copy made. A 3-byte text moves `at` by 7.
    uint32_t count = loadWord(at);
    std::string_view text(reinterpret_cast<const char*>(at + 4), count);
    at += 4 + size_t(count);
    return text;
}

uint32_t length(std::string_view text) { return static_cast<uint32_t>(text.size()); }

}  // namespace

void CallReplayer::replay(const CallBlock& block) {
    const uint8_t* at = block.bytes.get();
    const uint8_t* end = at + block.used;
    // A call never spans two blocks, as the recorder reserves room for all of it first.
    while (at < end) {
        CallTag tag = CallTag(*at++);
        switch (tag) {
            case CallTag::Key: {
                std::string_view text = takeText(at);
                target_.setKey(text.data(), length(text));
                break;
            }
            case CallTag::String: {
                std::string_view text = takeText(at);
                target_.setValueString(text.data(), length(text));
                break;
            }
            case CallTag::Integer:
                target_.setValueInteger(int32_t(loadWord(at)));
                at += 4;
                break;
            case CallTag::Float:
                target_.setValueFloat(std::bit_cast<float>(loadWord(at)));
                at += 4;
                break;
            case CallTag::False: target_.setValueBoolean(false); break;
            case CallTag::True: target_.setValueBoolean(true); break;
            case CallTag::Push: target_.pushTable(); break;
            // The target's own number, which may differ from the recorder's count of pops.
            case CallTag::Pop: popped_ = target_.popTable(); break;
            case CallTag::ValueTable: target_.setValueTable(popped_); break;
            case CallTag::Store: target_.setTable(); break;
            case CallTag::KeyText: {
                std::string_view text = takeText(at);
                // Keys and strings share one numbering. Later calls by number are right only if
                // addText counts texts in the recorder's order.
                numbered_->setKeyByNumber(numbered_->addText(text.data(), length(text)));
                break;
            }
            case CallTag::StringText: {
                std::string_view text = takeText(at);
                numbered_->setValueStringByNumber(numbered_->addText(text.data(), length(text)));
                break;
            }
            case CallTag::KeyNumber:
                numbered_->setKeyByNumber(loadWord(at));
                at += 4;
                break;
            case CallTag::StringNumber:
                numbered_->setValueStringByNumber(loadWord(at));
                at += 4;
                break;
        }
    }
}

}  // namespace halvane
