// Instructions whose operands are registers alone ("add hl,de", "ld (hl),a",
// "ret z", "exx"), by mnemonic and operand text. Such a statement's bytes
// and cycles follow from that text and the processor and optimisation
// settings alone, and a program repeats a few hundred of them thousands of
// times: pass 1 assembles each shape once and takes the others' results
// from here.
//
// What the statement's parse leaves for its handler beyond the operands is
// part of the entry too: the operand marker and the condition code, which
// the parse of most statements sets itself; where it does not, the entry
// serves only statements that find the same value left by the one before.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/symbols.h"
#include "core/zeroed_array.h"

namespace velk::i80 {

struct KeywordRow;

// Letters, brackets, commas and blanks: the text of register operands.
constexpr std::array<bool, 256> kRegisterTextChars = [] {
    std::array<bool, 256> ok{};
    for (int c = 'a'; c <= 'z'; ++c) ok[static_cast<size_t>(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c) ok[static_cast<size_t>(c)] = true;
    for (char c : {'(', ')', '[', ']', ',', ' ', '\t'}) ok[static_cast<unsigned char>(c)] = true;
    return ok;
}();

class RegisterLines {
public:
    static constexpr size_t kMostText = 16;
    static constexpr uint32_t kMostBytes = 4;

    // The operand text after a mnemonic and what the statement depends on
    // besides it.
    struct Key {
        const KeywordRow* row;
        const char* text;
        size_t length;
        int32_t cpu;
        int32_t noOpt;
        uint32_t hash;
    };
    struct Entry {
        const KeywordRow* row;
        uint32_t hash;
        int8_t cpu;
        int8_t noOpt;
        uint8_t length;
        uint8_t count;
        // The marker and condition code the statement found, where its
        // result may depend on them (needsMarker, needsCondition), and those
        // it left.
        bool needsMarker;
        bool needsCondition;
        bool setsCondition;
        int8_t markerFound;
        int8_t conditionFound;
        int8_t markerLeft;
        int8_t conditionLeft;
        int16_t cycles;
        uint8_t bytes[kMostBytes];
        char text[kMostText];
    };

    // The key of the rest of the line at `p` (after the mnemonic of `row`):
    // false when the text may hold anything but register names and
    // punctuation (a number, a string, the location) or is too long. The
    // text ends at the line end or a comment; blanks around it are left out.
    static bool KeyOf(const KeywordRow* row, const char* p, int32_t cpu, int32_t noOpt, Key& key) {
        while (*p == ' ' || *p == '\t') ++p;
        const char* end = p;
        for (;; ++end) {
            const unsigned char c = static_cast<unsigned char>(*end);
            if (c == '\n' || c == ';' || c == '\0') break;
            if (!kRegisterTextChars[c]) return false;
        }
        while (end > p && (end[-1] == ' ' || end[-1] == '\t')) --end;
        const size_t length = static_cast<size_t>(end - p);
        if (length > kMostText) return false;
        uint32_t hash = 2166136261u;
        const auto mix = [&hash](uint32_t v) { hash = (hash ^ v) * 16777619u; };
        mix(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(row) >> 3));
        mix(static_cast<uint32_t>(cpu));
        mix(static_cast<uint32_t>(noOpt));
        for (size_t i = 0; i < length; ++i) mix(static_cast<unsigned char>(p[i]));
        if (cpu != static_cast<int8_t>(cpu) || noOpt != static_cast<int8_t>(noOpt)) return false;
        key = {row, p, length, cpu, noOpt, hash};
        return true;
    }

    // The entry for `key` that serves a statement finding `marker` and
    // `condition`, or null.
    const Entry* Find(const Key& key, int32_t marker, int32_t condition) const {
        const size_t mask = entries_.size() - 1;
        for (size_t i = key.hash & mask, probes = 0; !entries_.empty() && probes < kProbes; i = (i + 1) & mask, ++probes) {
            const Entry& e = entries_[i];
            if (!e.row) return nullptr;
            if (e.hash != key.hash || !Same(e, key)) continue;
            if (e.needsMarker && e.markerFound != marker) continue;
            if (e.needsCondition && e.conditionFound != condition) continue;
            return &e;
        }
        return nullptr;
    }
    // Keeps `entry` (its key fields from `key`) where there is room: a text
    // may have entries for several values found. The table starts small (a
    // short program touches a page of it) and doubles while half full, up
    // to kMostEntries.
    void Add(const Key& key, Entry entry) {
        if ((count_ + 1) * 2 > entries_.size() && entries_.size() < kMostEntries && !Grow()) return;
        entry.row = key.row;
        entry.hash = key.hash;
        entry.cpu = static_cast<int8_t>(key.cpu);
        entry.noOpt = static_cast<int8_t>(key.noOpt);
        entry.length = static_cast<uint8_t>(key.length);
        std::memcpy(entry.text, key.text, key.length);
        if (Place(entries_, entry)) ++count_;
    }

private:
    static constexpr size_t kFirstEntries = 64;
    static constexpr size_t kMostEntries = 1024;
    static constexpr size_t kProbes = 16;

    // Puts `entry` into the first free slot of its probe run; false when
    // the run is full.
    static bool Place(ZeroedArray<Entry>& table, const Entry& entry) {
        const size_t mask = table.size() - 1;
        for (size_t i = entry.hash & mask, probes = 0; probes < kProbes; i = (i + 1) & mask, ++probes) {
            if (table[i].row) continue;
            table[i] = entry;
            return true;
        }
        return false;
    }
    bool Grow() {
        ZeroedArray<Entry> table;
        if (!table.Take(entries_.empty() ? kFirstEntries : entries_.size() * 2)) return false;
        count_ = 0;
        for (const Entry& e : entries_)
            if (e.row && Place(table, e)) ++count_;
        entries_.swap(table);
        return true;
    }

    static bool Same(const Entry& e, const Key& key) {
        return e.row == key.row && e.cpu == key.cpu && e.noOpt == key.noOpt && e.length == key.length &&
               SameBytes(e.text, key.text, key.length);
    }
    ZeroedArray<Entry> entries_;  // a power of two in size, or none before the first entry
    size_t count_ = 0;
};

}  // namespace velk::i80
