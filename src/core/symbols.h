// The symbol table: every name apart from keywords, found by hashing; the
// in-order walks sort once by the table's own collation.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

class Assembler;

enum SymbolKind : uint8_t { Undefined = 10, Fixed = 11, Variable = 12, Macro = 13 };

// 24 bytes: a large program has hundreds of thousands of these.
struct SymbolRecord {
    const char* name = "";  // zero-terminated, held by Symbols' name blocks
    uint32_t hash = 0;      // of the name, for the look-up table
    int32_t value = 0;
    uint32_t macroBody = 0;  // 1 + index of a macro's body in Symbols::macroBodies
    uint8_t kind = 0;
    uint8_t flags = 0;
};

// Zero-terminated copies of the names, taken from blocks that never move.
class NameStore {
public:
    const char* Add(std::string_view name) {
        const size_t need = name.size() + 1;
        if (need > kBlock / 4) {
            // A long name gets a block of its own.
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(need));
            return Copy(blocks_.back().get(), name);
        }
        if (free_ < need) {
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
            next_ = blocks_.back().get();
            free_ = kBlock;
        }
        char* at = next_;
        next_ += need;
        free_ -= need;
        return Copy(at, name);
    }

private:
    static const char* Copy(char* at, std::string_view name) {
        std::memcpy(at, name.data(), name.size());
        at[name.size()] = '\0';
        return at;
    }
    static constexpr size_t kBlock = 65536;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    size_t free_ = 0;
};

inline bool SameName(const SymbolRecord& r, std::string_view name) {
    return std::memcmp(r.name, name.data(), name.size()) == 0 && r.name[name.size()] == '\0';
}

// Hash of a name: FNV-1a over its bytes, as the scanner takes it while it
// reads an identifier.
inline uint32_t NameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Records taken from blocks allocated at once: their addresses never change,
// and a definition costs no allocation of its own. A block's memory is
// touched only as its records are taken, so a small program pays for few.
class RecordStore {
public:
    SymbolRecord& Add() {
        if (used_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique_for_overwrite<Slot[]>(kBlock));
        SymbolRecord* r = new (&blocks_[used_ / kBlock][used_ % kBlock]) SymbolRecord{};
        ++used_;
        return *r;
    }
    size_t size() const { return used_; }
    SymbolRecord& At(size_t i) const {
        return *std::launder(reinterpret_cast<SymbolRecord*>(&blocks_[i / kBlock][i % kBlock]));
    }
    template <typename Visit>
    void ForEach(Visit visit) {
        for (size_t i = 0; i < used_; ++i) visit(At(i));
    }

private:
    static_assert(std::is_trivially_destructible_v<SymbolRecord>);
    struct Slot {
        alignas(SymbolRecord) unsigned char bytes[sizeof(SymbolRecord)];
    };
    static constexpr size_t kBlock = 1024;
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    size_t used_ = 0;
};

struct Symbols {
    RecordStore records;
    NameStore names;
    // Open addressing over record numbers plus one (0 marks a free slot), a
    // power of two in size; 32-bit entries keep the table small in the cache.
    std::vector<uint32_t> slots;
    std::deque<std::string> macroBodies;  // kept apart: few records are macros
    bool specialIfMode = false;

    // The record's macro body, created empty when it has none yet.
    std::string& MacroText(SymbolRecord& r) {
        if (r.macroBody == 0) {
            macroBodies.emplace_back();
            r.macroBody = static_cast<uint32_t>(macroBodies.size());
        }
        return macroBodies[r.macroBody - 1];
    }

    SymbolRecord* Find(std::string_view name) const { return Find(name, NameHash(name)); }
    SymbolRecord* Find(std::string_view name, uint32_t hash) const {
        if (slots.empty()) return nullptr;
        const size_t mask = slots.size() - 1;
        for (size_t i = hash & mask; slots[i]; i = (i + 1) & mask) {
            SymbolRecord& r = records.At(slots[i] - 1);
            if (r.hash == hash && SameName(r, name)) return &r;
        }
        return nullptr;
    }
    // Makes record number `index` (not yet in the table) findable.
    void Insert(uint32_t index);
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
void CheckLabels(Assembler& a);

}  // namespace velk
