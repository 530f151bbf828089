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

// A word of at most eight bytes as one number, its first byte lowest: two
// such words are equal exactly when their numbers are.
constexpr uint64_t PackedWord(const char* word, size_t length) {
    uint64_t v = 0;
    for (size_t i = 0; i < length; ++i) v |= uint64_t{static_cast<unsigned char>(word[i])} << (8 * i);
    return v;
}

constexpr size_t NameLength(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// The names' places by hash: index[h] holds the index of a name, or -1,
// hash[h] that name's hash, so that a probe compares the hash first and a
// word that is no name is mostly refused without a comparison, and word[h]
// the name as a PackedWord (its first eight bytes).
template <size_t Slots>
struct NameSlots {
    std::array<int16_t, Slots> index{};
    std::array<uint32_t, Slots> hash{};
    std::array<uint64_t, Slots> word{};
};

// `name(i)` gives name i.
template <size_t Slots, typename NameOf>
constexpr NameSlots<Slots> MakeNameSlots(int count, NameOf name) {
    NameSlots<Slots> slots;
    for (auto& v : slots.index) v = -1;
    for (int i = 0; i < count; ++i) {
        const unsigned h = HashFolded(name(i), NameLength(name(i)));
        unsigned at = h % Slots;
        while (slots.index[at] >= 0) at = (at + 1) % Slots;
        slots.index[at] = static_cast<int16_t>(i);
        slots.hash[at] = h;
        slots.word[at] = PackedWord(name(i), NameLength(name(i)) < 8 ? NameLength(name(i)) : 8);
    }
    return slots;
}

// The index of `word` among the names, or -1; `hash` is its folded hash.
template <size_t Slots, typename NameOf, typename Compare>
int FindHashedName(const NameSlots<Slots>& slots, const char* word, unsigned hash, NameOf name, Compare same) {
    for (unsigned h = hash % Slots; slots.index[h] >= 0; h = (h + 1) % Slots) {
        if (slots.hash[h] == hash && same(word, name(slots.index[h]))) return slots.index[h];
    }
    return -1;
}

// The index of the word of `hash` whose PackedWord is `packed` among names
// of at most eight bytes, or -1: an exact comparison of two numbers.
template <size_t Slots>
int FindPackedName(const NameSlots<Slots>& slots, unsigned hash, uint64_t packed) {
    for (unsigned h = hash % Slots; slots.index[h] >= 0; h = (h + 1) % Slots) {
        if (slots.hash[h] == hash && slots.word[h] == packed) return slots.index[h];
    }
    return -1;
}

// The index of `word` (length known) among the names, or -1.
template <size_t Slots, typename NameOf, typename Compare>
int FindName(const NameSlots<Slots>& slots, const char* word, size_t length, NameOf name, Compare same) {
    return FindHashedName(slots, word, HashFolded(word, length), name, same);
}

}  // namespace velk::i80
