// An array of n uninitialised elements (default-initialised: no zero fill),
// as std::make_unique_for_overwrite<T[]> gives it; written out because not
// every standard library the project is built with has that function.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace velk {

template <typename T>
std::unique_ptr<T[]> MakeBuffer(size_t n) {
    static_assert(std::is_trivially_default_constructible_v<T>, "a buffer of plain values");
    return std::unique_ptr<T[]>(new T[n]);
}

}  // namespace velk
