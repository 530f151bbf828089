// Constant open-addressing hash tables over lower-case keyword names: a
// look-up hashes the word folded to lower case and compares one or two
// entries, with the exact or the case-ignoring comparison alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velk::i80 {

// FNV-1a, one byte at a time, so that the scanner can hash a word while it
// reads it. A word without upper-case letters hashes alike folded or not.
inline constexpr unsigned kHashSeed = 2166136261u;
constexpr unsigned HashStep(unsigned h, unsigned char c) { return (h ^ c) * 16777619u; }

constexpr unsigned HashFolded(const char* word, size_t length) {
    unsigned h = kHashSeed;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        h = HashStep(h, c);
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

// The index of `word` among the names, or -1; `hash` is its folded hash.
template <size_t Slots, typename NameOf, typename Compare>
int FindHashedName(const std::array<int16_t, Slots>& slots, const char* word, unsigned hash, NameOf name,
                   Compare same) {
    for (unsigned h = hash % Slots; slots[h] >= 0; h = (h + 1) % Slots) {
        if (same(word, name(slots[h]))) return slots[h];
    }
    return -1;
}

// The index of `word` (length known) among the names, or -1.
template <size_t Slots, typename NameOf, typename Compare>
int FindName(const std::array<int16_t, Slots>& slots, const char* word, size_t length, NameOf name, Compare same) {
    return FindHashedName(slots, word, HashFolded(word, length), name, same);
}

}  // namespace velk::i80
