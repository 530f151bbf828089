// The source lines pass 1 remembered something for, in the order it met
// them. Pass 2 meets them in the same order and asks only whether the line
// at hand is the next one, so the addresses are kept as differences between
// successive ones: a byte each while they are short steps forward (a line
// or a few), else an escape byte and the whole address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/chunked_list.h"

namespace velk::i80 {

class LineKeys {
public:
    void Add(const char* line) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(line);
        const uintptr_t step = address - last_;
        if (step != kEscape && step < 256) {
            steps_.push_back(static_cast<uint8_t>(step));
        } else {
            steps_.push_back(kEscape);
            uint8_t bytes[sizeof address];
            std::memcpy(bytes, &address, sizeof address);
            for (uint8_t b : bytes) steps_.push_back(b);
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
    static constexpr uint8_t kEscape = 0;  // a step of 0 (a line met again) is escaped too
    bool Decode() {
        if (decoded_) return true;
        if (read_ >= steps_.size()) return false;
        const uint8_t step = steps_[read_++];
        if (step != kEscape) {
            next_ += step;
        } else {
            uint8_t bytes[sizeof next_];
            for (uint8_t& b : bytes) b = steps_[read_++];
            std::memcpy(&next_, bytes, sizeof next_);
        }
        decoded_ = true;
        return true;
    }
    ChunkedList<uint8_t, 65536> steps_;
    uintptr_t last_ = 0;  // the address added last
    size_t read_ = 0;     // in steps_
    uintptr_t next_ = 0;  // the key decoded last (steps start from 0)
    bool decoded_ = false;
};

}  // namespace velk::i80
