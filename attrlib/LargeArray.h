// A growable array of plain records in LargeMemory: like a std::vector of
// trivially copyable T, but growing a large one remaps its pages instead of
// copying them, and capacity it has not used yet costs no memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "LargeMemory.h"

namespace halvane {

template <class T>
class LargeArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    LargeArray() = default;
    ~LargeArray() { release(); }
    LargeArray(LargeArray&& other) noexcept { swap(other); }
    LargeArray& operator=(LargeArray&& other) noexcept {
        LargeArray(std::move(other)).swap(*this);
        return *this;
    }
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    // Room for `count` more records, so that adding them cannot throw.
    void makeRoom(size_t count) {
        if (capacity_ - size_ < count) reallocate(std::max(size_ + count, std::max<size_t>(capacity_ * 2, 16)));
    }
    void push_back(const T& value) {
        makeRoom(1);
        data_[size_++] = value;
    }
    void append(const T* values, size_t count) {
        if (count == 0) return;
        makeRoom(count);
        std::memcpy(static_cast<void*>(data_ + size_), values, count * sizeof(T));
        size_ += count;
    }
    // Keeps the first `count` records; new ones, when growing, are zero bytes.
    void resize(size_t count) {
        if (count > size_) {
            makeRoom(count - size_);
            std::memset(static_cast<void*>(data_ + size_), 0, (count - size_) * sizeof(T));
        }
        size_ = count;
    }
    // Holds `count` copies of `value`.
    void assign(size_t count, const T& value) {
        clear();
        resizeForOverwrite(count);
        for (size_t i = 0; i < count; ++i) data_[i] = value;
    }
    // Like resize(), but new records keep whatever the memory holds: for a
    // caller that overwrites them at once.
    void resizeForOverwrite(size_t count) {
        if (count > size_) makeRoom(count - size_);
        size_ = count;
    }
    void clear() { size_ = 0; }
    // Frees the memory and holds `count` zero records instead.
    void assignZeroed(size_t count) {
        release();
        data_ = static_cast<T*>(largeAllocateZeroed(count * sizeof(T)));
        size_ = capacity_ = count;
    }
    // Frees the memory.
    void release() {
        if (data_) largeFree(data_, capacity_ * sizeof(T));
        data_ = nullptr;
        size_ = capacity_ = 0;
    }
    void swap(LargeArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    void reallocate(size_t capacity) {
        void* p =
            data_ ? largeGrow(data_, capacity_ * sizeof(T), capacity * sizeof(T)) : largeAllocate(capacity * sizeof(T));
        data_ = static_cast<T*>(p);
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace halvane
