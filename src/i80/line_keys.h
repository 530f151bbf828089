// The source lines pass 1 remembered something for, in the order it met
// them. Pass 2 meets them in the same order and asks only whether the line
// at hand is the next one, so the addresses are kept as differences between
// successive ones: four bytes each while they fit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/chunked_list.h"

namespace velk::i80 {

class LineKeys {
public:
    void Add(const char* line) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(line);
        const uintptr_t step = address - last_;
        const auto small = static_cast<int32_t>(step);
        if (small != kEscape && static_cast<uintptr_t>(static_cast<intptr_t>(small)) == step) {
            steps_.push_back(small);
        } else {
            // A step beyond 32 bits: the escape, then the address in halves.
            steps_.push_back(kEscape);
            steps_.push_back(static_cast<int32_t>(static_cast<uint32_t>(address)));
            steps_.push_back(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32)));
        }
        last_ = address;
    }
    // Whether `line` is the next key to be met.
    bool IsNext(const char* line) {
        if (!Decode()) return false;
        return reinterpret_cast<uintptr_t>(line) == next_;
    }
    // Moves past the next key.
    void Advance() {
        if (Decode()) decoded_ = false;
    }

private:
    static constexpr int32_t kEscape = INT32_MIN;
    bool Decode() {
        if (decoded_) return true;
        if (read_ >= steps_.size()) return false;
        const int32_t step = steps_[read_++];
        if (step != kEscape) {
            next_ += static_cast<uintptr_t>(static_cast<intptr_t>(step));
        } else {
            const uint64_t low = static_cast<uint32_t>(steps_[read_]);
            const uint64_t high = static_cast<uint32_t>(steps_[read_ + 1]);
            read_ += 2;
            next_ = static_cast<uintptr_t>(high << 32 | low);
        }
        decoded_ = true;
        return true;
    }
    ChunkedList<int32_t> steps_;
    uintptr_t last_ = 0;  // the address added last
    size_t read_ = 0;     // in steps_
    uintptr_t next_ = 0;  // the key decoded last (steps start from 0)
    bool decoded_ = false;
};

}  // namespace velk::i80
