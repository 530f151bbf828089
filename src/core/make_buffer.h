// An array of n uninitialised elements (default-initialised: no zero fill),
// as std::make_unique_for_overwrite<T[]> gives it; written out because not
// every standard library the project is built with has that function.
#pragma once

#include <cstddef>
#include <memory>

namespace velk {

template <typename T>
std::unique_ptr<T[]> MakeBuffer(size_t n) {
    return std::unique_ptr<T[]>(new T[n]);
}

}  // namespace velk
