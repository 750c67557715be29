#include "attrlib/RgdDictionary.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

// Texts live in fixed blocks that never move, so the views kept in the map
// and handed out by hashToAscii stay valid while the dictionary grows.
struct RgdDictionary::Impl {
    static constexpr size_t kBlock = 64 * 1024;

    std::unordered_map<std::string_view, uint32_t> numbers;
    std::vector<std::string_view> texts;
    std::vector<std::unique_ptr<char[]>> blocks;
    char* current = nullptr;
    size_t used = kBlock;

    std::string_view keep(const char* bytes, uint32_t length) {
        if (length == 0) return std::string_view();
        char* at;
        if (length >= kBlock / 4) {
            blocks.emplace_back(new char[length]);
            at = blocks.back().get();
        } else {
            if (length > kBlock - used) {
                blocks.emplace_back(new char[kBlock]);
                current = blocks.back().get();
                used = 0;
            }
            at = current + used;
            used += length;
        }
        std::memcpy(at, bytes, length);
        return std::string_view(at, length);
    }
};

RgdDictionary* RgdDictionary::getSingleton() {
    static RgdDictionary instance;
    return &instance;
}

RgdDictionary::RgdDictionary() : impl_(std::make_unique<Impl>()) {}
RgdDictionary::~RgdDictionary() = default;

uint32_t RgdDictionary::asciiToHash(const char* bytes, uint32_t length) {
    auto found = impl_->numbers.find(std::string_view(bytes, length));
    if (found != impl_->numbers.end()) return found->second;
    std::string_view kept = impl_->keep(bytes, length);
    uint32_t number = static_cast<uint32_t>(impl_->texts.size());
    impl_->texts.push_back(kept);
    impl_->numbers.emplace(kept, number);
    return number;
}

const char* RgdDictionary::hashToAscii(uint32_t hash, uint32_t& length) {
    if (hash >= impl_->texts.size()) {
        static const char kUnknown[] = "$unknown";
        length = sizeof(kUnknown) - 1;
        return kUnknown;
    }
    length = static_cast<uint32_t>(impl_->texts[hash].size());
    return impl_->texts[hash].data();
}

uint32_t RgdDictionary::getCount() const { return static_cast<uint32_t>(impl_->texts.size()); }
