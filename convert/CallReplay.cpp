#include <bit>

#include "CallBlock.h"

namespace halvane {

void CallReplayer::replay(const CallBlock& block) {
    const uint8_t* at = block.bytes.get();
    const uint8_t* end = at + block.used;
    while (at < end) {
        CallTag tag = CallTag(*at++);
        switch (tag) {
            case CallTag::Key:
            case CallTag::String: {
                uint32_t count = loadWord(at);
                const char* bytes = reinterpret_cast<const char*>(at + 4);
                if (tag == CallTag::Key)
                    target_.setKey(bytes, count);
                else
                    target_.setValueString(bytes, count);
                at += 4 + size_t(count);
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
            case CallTag::Pop: popped_ = target_.popTable(); break;
            case CallTag::ValueTable: target_.setValueTable(popped_); break;
            case CallTag::Store: target_.setTable(); break;
            case CallTag::KeyText:
            case CallTag::StringText: {
                uint32_t count = loadWord(at);
                const char* bytes = reinterpret_cast<const char*>(at + 4);
                uint32_t number = numbered_->addText(bytes, count);
                if (tag == CallTag::KeyText)
                    numbered_->setKeyByNumber(number);
                else
                    numbered_->setValueStringByNumber(number);
                at += 4 + size_t(count);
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
