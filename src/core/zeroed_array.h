// An array of zeroed memory taken from the system (calloc): the pages no
// element is written to are never touched, so an array taken larger than it
// turns out to need costs little. For trivial element types.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

namespace velk {

template <typename T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + size_; }
    // `n` zeroed elements in place of the ones held; false (and nothing
    // changed) when memory runs out.
    bool Take(size_t n) {
        T* fresh = static_cast<T*>(std::calloc(n, sizeof(T)));
        if (!fresh) return false;
        data_.reset(fresh);
        size_ = n;
        return true;
    }
    void swap(ZeroedArray& other) noexcept {
        data_.swap(other.data_);
        std::swap(size_, other.size_);
    }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T[], Free> data_;
    size_t size_ = 0;
};

}  // namespace velk
