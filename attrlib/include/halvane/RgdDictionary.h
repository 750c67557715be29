// The process-wide key dictionary. A key's "hash" is its number here,
// assigned in order of first sight, so two different texts never share one.
// Every call takes the dictionary's lock, so loads on several threads may
// use it at once; the texts handed out never move.
#pragma once

#include <cstdint>
#include <memory>

namespace halvane {

class RgdDictionary {
public:
    static RgdDictionary* getSingleton();

    // The number of the key text `bytes[0, length)`, adding it when new.
    uint32_t asciiToHash(const char* bytes, uint32_t length);
    // The text of a known number, not terminated, owned by the dictionary and
    // stable for the life of the process. An unknown number gives "$unknown".
    const char* hashToAscii(uint32_t hash, uint32_t& length);
    uint32_t getCount() const;

    RgdDictionary();
    ~RgdDictionary();
    RgdDictionary(const RgdDictionary&) = delete;
    RgdDictionary& operator=(const RgdDictionary&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace halvane
