// The symbol table: every name apart from keywords, found by hashing; the
// in-order walks sort once by the table's own collation.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/make_buffer.h"
#include "core/zeroed_array.h"

namespace velk {

class Assembler;

enum SymbolKind : uint8_t { Undefined = 10, Fixed = 11, Variable = 12, Macro = 13 };

// A record and its name lie side by side in the record store: the 8-byte
// head, then the name's bytes and a zero. One look-up touches one place.
// (The name's hash is kept in the look-up table alone.) A name of 65,535
// bytes or more has its length in the four bytes before it.
struct SymbolRecord {
    int32_t value = 0;
    uint16_t shortLength = 0;
    uint8_t kind = 0;
    uint8_t flags = 0;

    static constexpr uint16_t kLongName = 0xFFFF;
    size_t length() const {
        if (shortLength != kLongName) return shortLength;
        uint32_t n;
        std::memcpy(&n, this + 1, sizeof n);
        return n;
    }
    const char* name() const {
        return reinterpret_cast<const char*>(this + 1) + (shortLength == kLongName ? sizeof(uint32_t) : 0);
    }
    std::string_view Name() const { return {name(), length()}; }
};
static_assert(sizeof(SymbolRecord) == 8);

// Whether the first and the last Word of `n` bytes (n >= sizeof(Word)) at
// `x` and `y` agree: all n bytes when n is at most twice the Word.
template <typename Word>
bool SameEnds(const char* x, const char* y, size_t n) {
    Word x1, y1, x2, y2;
    std::memcpy(&x1, x, sizeof(Word));
    std::memcpy(&y1, y, sizeof(Word));
    std::memcpy(&x2, x + n - sizeof(Word), sizeof(Word));
    std::memcpy(&y2, y + n - sizeof(Word), sizeof(Word));
    return ((x1 ^ y1) | (x2 ^ y2)) == 0;
}

// Whether `n` bytes at `x` and `y` agree. Names of up to 16 bytes, nearly
// all of them, are compared in two loads a side that stay within the names
// (overlapping when shorter than 8 or 16 bytes).
inline bool SameBytes(const char* x, const char* y, size_t n) {
    if (n >= 8 && n <= 16) return SameEnds<uint64_t>(x, y, n);
    if (n >= 4 && n < 8) return SameEnds<uint32_t>(x, y, n);
    if (n < 4) {
        for (size_t i = 0; i < n; ++i)
            if (x[i] != y[i]) return false;
        return true;
    }
    return std::memcmp(x, y, n) == 0;
}

inline bool SameName(const SymbolRecord& r, std::string_view name) {
    return r.length() == name.size() && SameBytes(r.name(), name.data(), name.size());
}

// Hash of a name: FNV-1a over its bytes, as the scanner takes it while it
// reads an identifier.
inline uint32_t NameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Records with their names, taken in order from 64 KiB blocks that never
// move: a definition costs no allocation of its own, and a block's memory
// is touched only as its records are taken. A record is known by a 32-bit
// reference (never 0): its block and its place there in 4-byte units.
class RecordStore {
public:
    // A new record for `name`, its fields zero apart from the name's.
    uint32_t Add(std::string_view name) {
        const size_t need = Footprint(name.size());
        if (need > kBlock) {
            // A long name gets a block of its own.
            NewBlock(need);
        } else if (blocks_.empty() || blocks_.back().used + need > kBlock) {
            NewBlock(kBlock);
        }
        Block& b = blocks_.back();
        auto* r = new (b.bytes.get() + b.used) SymbolRecord{};
        char* text = reinterpret_cast<char*>(r + 1);
        if (name.size() < SymbolRecord::kLongName) {
            r->shortLength = static_cast<uint16_t>(name.size());
        } else {
            r->shortLength = SymbolRecord::kLongName;
            const auto n = static_cast<uint32_t>(name.size());
            std::memcpy(text, &n, sizeof n);
            text += sizeof n;
        }
        std::memcpy(text, name.data(), name.size());
        text[name.size()] = '\0';
        const uint32_t ref = static_cast<uint32_t>(((blocks_.size() - 1) << kPlaceBits) | (b.used / 4)) + 1;
        b.used += need;
        ++count_;
        return ref;
    }
    size_t size() const { return count_; }
    SymbolRecord& At(uint32_t ref) const {
        const uint32_t at = ref - 1;
        unsigned char* p = blocks_[at >> kPlaceBits].bytes.get() + size_t{at & kPlaceMask} * 4;
        return *std::launder(reinterpret_cast<SymbolRecord*>(p));
    }
    // Every record in the order taken.
    template <typename Visit>
    void ForEach(Visit visit) {
        for (Block& b : blocks_) {
            for (size_t at = 0; at < b.used;) {
                auto& r = *std::launder(reinterpret_cast<SymbolRecord*>(b.bytes.get() + at));
                at += Footprint(r.length());
                visit(r);
            }
        }
    }

private:
    static_assert(std::is_trivially_destructible_v<SymbolRecord>);
    static constexpr size_t kBlock = 65536;
    static constexpr unsigned kPlaceBits = 14;  // kBlock / 4 places
    static constexpr uint32_t kPlaceMask = (1u << kPlaceBits) - 1;
    static constexpr size_t kMaxBlocks = size_t{1} << (32 - kPlaceBits);
    struct Block {
        std::unique_ptr<unsigned char[]> bytes;
        size_t used = 0;
    };
    // Head, name and zero (and a long name's length), rounded up to the
    // records' alignment.
    static size_t Footprint(size_t length) {
        const size_t extra = length >= SymbolRecord::kLongName ? sizeof(uint32_t) : 0;
        return (sizeof(SymbolRecord) + extra + length + 1 + 3) & ~size_t{3};
    }
    void NewBlock(size_t size) {
        if (blocks_.size() + 1 >= kMaxBlocks) throw std::bad_alloc();
        blocks_.push_back({MakeBuffer<unsigned char>(size), 0});
    }
    std::vector<Block> blocks_;
    size_t count_ = 0;
};

struct Symbols {
    RecordStore records;
    // Open addressing, a power of two in size, up to seven eighths full.
    // Each slot holds the name's hash beside the record's reference (0
    // marks a free slot), so that a probe reads a record only when the
    // hashes agree; eight slots share a cache line, so a longer probe run
    // costs little.
    struct Slot {
        uint32_t hash;
        uint32_t ref;
    };
    // The pages no name falls on are never touched, so a table taken
    // larger than it turns out to need costs little.
    using SlotArray = ZeroedArray<Slot>;
    SlotArray slots;
    // Kept apart: few records are macros. Bodies never move once made.
    std::unordered_map<const SymbolRecord*, std::string> macroBodies;
    bool specialIfMode = false;

    // The record's macro body, created empty when it has none yet.
    std::string& MacroText(const SymbolRecord& r) { return macroBodies[&r]; }
    bool HasMacros() const { return !macroBodies.empty(); }

    SymbolRecord* Find(std::string_view name) const { return Find(name, NameHash(name)); }
    SymbolRecord* Find(std::string_view name, uint32_t hash) const {
        if (slots.empty()) return nullptr;
        const size_t mask = slots.size() - 1;
        for (size_t i = hash & mask; slots[i].ref; i = (i + 1) & mask) {
            if (slots[i].hash != hash) continue;
            SymbolRecord& r = records.At(slots[i].ref);
            if (SameName(r, name)) return &r;
        }
        return nullptr;
    }
    // A new record for `name`, findable at once.
    SymbolRecord& Enter(std::string_view name, uint32_t hash);
    // Room for `names` names without growing the table.
    void Reserve(size_t names);
};

int strcmpxyz(const char* a, const char* b);
// Status 0 stored, 4 fixed name defined again in pass 1, 18 fixed name got a
// different value in pass 2.
int SetIdentifier(Assembler& a, std::string_view name, int32_t value, int kind, int flags);
// The same with the name's hash known.
int SetIdentifier(Assembler& a, std::string_view name, uint32_t hash, int32_t value, int kind, int flags);
// Returns the kind; `value` receives the value.
int GetIdentifier(Assembler& a, std::string_view name, int32_t& value);
// The same with the name's hash known.
int GetIdentifier(Assembler& a, std::string_view name, uint32_t hash, int32_t& value);
// The record GetIdentifier reads: entered as undefined when the name is new;
// null where GetIdentifier gives a fixed 0 without entering the name.
SymbolRecord* IdentifierRecord(Assembler& a, std::string_view name, uint32_t hash);
void CheckLabels(Assembler& a);

}  // namespace velk
