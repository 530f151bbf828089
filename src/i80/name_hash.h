// Constant open-addressing hash tables over lower-case keyword names: a
// look-up hashes the word folded to lower case and compares one or two
// entries, with the exact or the case-ignoring comparison alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velk::i80 {

constexpr unsigned HashFolded(const char* word, size_t length) {
    unsigned h = 2166136261u;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        h = (h ^ c) * 16777619u;
    }
    return h;
}

constexpr size_t NameLength(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// slots[h] holds the index of a name, or -1. `name(i)` gives name i.
template <size_t Slots, typename NameOf>
constexpr std::array<int16_t, Slots> MakeNameSlots(int count, NameOf name) {
    std::array<int16_t, Slots> slots{};
    for (auto& v : slots) v = -1;
    for (int i = 0; i < count; ++i) {
        unsigned h = HashFolded(name(i), NameLength(name(i))) % Slots;
        while (slots[h] >= 0) h = (h + 1) % Slots;
        slots[h] = static_cast<int16_t>(i);
    }
    return slots;
}

// The index of `word` (length known) among the names, or -1.
template <size_t Slots, typename NameOf, typename Compare>
int FindName(const std::array<int16_t, Slots>& slots, const char* word, size_t length, NameOf name, Compare same) {
    for (unsigned h = HashFolded(word, length) % Slots; slots[h] >= 0; h = (h + 1) % Slots) {
        if (same(word, name(slots[h]))) return slots[h];
    }
    return -1;
}

}  // namespace velk::i80
