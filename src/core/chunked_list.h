// A sequence that grows a chunk at a time: appending never moves what it
// holds, so growing copies nothing and touches no memory a second time
// (with a vector, every doubling writes the whole sequence into fresh pages).
// For plain values read back by position, as pass 2 reads what pass 1 kept.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/make_buffer.h"

namespace velk {

template <typename T, size_t ChunkLength = 4096>
class ChunkedList {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert((ChunkLength & (ChunkLength - 1)) == 0, "chunk length: a power of two");

public:
    void push_back(const T& value) {
        if (used_ == ChunkLength) {
            chunks_.push_back(MakeBuffer<T>(ChunkLength));
            tail_ = chunks_.back().get();
            used_ = 0;
        }
        tail_[used_++] = value;
    }
    // Room for `n` more values at the end when they fit in the last chunk
    // (the caller writes them all), else null (and for none): push_back
    // them one by one.
    T* Extend(size_t n) {
        if (n == 0 || ChunkLength - used_ < n) return nullptr;
        T* room = tail_ + used_;
        used_ += n;
        return room;
    }
    size_t size() const { return chunks_.empty() ? 0 : (chunks_.size() - 1) * ChunkLength + used_; }
    bool empty() const { return size() == 0; }
    T& operator[](size_t i) { return chunks_[i / ChunkLength][i % ChunkLength]; }
    const T& operator[](size_t i) const { return chunks_[i / ChunkLength][i % ChunkLength]; }
    T& back() { return tail_[used_ - 1]; }
    // The `n` values from position `i` on when they lie in one chunk, else null.
    const T* Run(size_t i, size_t n) const {
        return i % ChunkLength + n <= ChunkLength ? &chunks_[i / ChunkLength][i % ChunkLength] : nullptr;
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    T* tail_ = nullptr;          // the last chunk
    size_t used_ = ChunkLength;  // in the last chunk; full when there is none
};

}  // namespace velk
