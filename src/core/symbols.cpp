#include "core/symbols.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstring>
#include <new>
#include <vector>

#include "core/assembler.h"

namespace velk {

namespace {

// Collation weights: control characters weigh alike, each upper-case letter
// sorts directly before its lower-case twin, digits after the letters, the
// remaining punctuation after the digits.
constexpr std::array<uint8_t, 256> MakeCollationTable() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        uint8_t w = 0;
        if (c == 0) {
            w = 0;
        } else if (c < 0x20) {
            w = 1;
        } else if (c < 0x30) {
            w = static_cast<uint8_t>(c);
        } else if (c <= '9') {
            w = static_cast<uint8_t>(0x64 + (c - '0'));
        } else if (c <= '@') {
            w = static_cast<uint8_t>(0x6E + (c - ':'));
        } else if (c <= 'Z') {
            w = static_cast<uint8_t>(0x30 + 2 * (c - 'A'));
        } else if (c <= '`') {
            w = static_cast<uint8_t>(0x75 + (c - '['));
        } else if (c <= 'z') {
            w = static_cast<uint8_t>(0x31 + 2 * (c - 'a'));
        } else if (c <= '~') {
            w = static_cast<uint8_t>(0x7B + (c - '{'));
        } else if (c == 0x7F) {
            w = 0x27;
        } else {
            w = static_cast<uint8_t>(c - 1);
        }
        t[static_cast<size_t>(c)] = w;
    }
    return t;
}

constexpr std::array<uint8_t, 256> CollationTable = MakeCollationTable();

// The records that pass `wanted`, in collation order. The in-order walks
// sort once; a run that needs neither the symbol listing nor the debug
// symbols sorts only its (rare) undefined names.
template <typename Wanted>
std::vector<SymbolRecord*> SortedRecords(Symbols& s, Wanted wanted) {
    std::vector<SymbolRecord*> order;
    s.records.ForEach([&](SymbolRecord& r) {
        if (wanted(r)) order.push_back(&r);
    });
    std::sort(order.begin(), order.end(), [](const SymbolRecord* x, const SymbolRecord* y) {
        return strcmpxyz(x->name(), y->name()) < 0;
    });
    return order;
}

SymbolRecord& Enter(Symbols& s, std::string_view name, uint32_t hash, int32_t value, int kind, int flags) {
    SymbolRecord& r = s.Enter(name, hash);
    r.kind = static_cast<uint8_t>(kind);
    r.flags = static_cast<uint8_t>(flags);
    r.value = value;
    return r;
}

bool IsLong(int32_t value) { return (static_cast<uint32_t>(value) & 0xFFFF0000u) != 0; }

// One symbol entry of the debug-information file: length, name, flags and a
// value of 2 or 4 bytes. Names longer than a length byte holds are cut.
void WriteDebugSymbol(OutStream& f, SymbolRecord& r) {
    if (IsLong(r.value)) r.flags |= 0x80;
    size_t length = std::min<size_t>(r.length(), 255);
    f.Put(static_cast<char>(length));
    f.Write(std::string_view(r.name(), length));
    f.Put(static_cast<char>(r.flags));
    if (r.flags & 0x80) {
        putl(r.value, f);
    } else {
        puti(r.value, f);
    }
}

void ReportUndefined(Assembler& a, const SymbolRecord& r) {
    ReportUndefinedLabel(a, a.opt.mainFileName, static_cast<int>(r.value), r);
    NewLine(a);
}

void ListLine(Assembler& a, const char* text) {
    a.lst.outFile->Write(text);
    NewLine(a);
}

void PrintSymbolRow(Assembler& a, const SymbolRecord& r) {
    const char* mark = r.kind == Variable ? "   *" : "";
    if (r.value >= -32768 && r.value <= 65535) {
        a.lst.outFile->Printf("%20s : $%04" PRIx32 "     %10" PRId32 "%s\n", r.name(),
                              static_cast<uint32_t>(r.value) & 0xFFFF, r.value, mark);
    } else {
        a.lst.outFile->Printf("%20s : $%08" PRIx32 " %10" PRId32 "%s\n", r.name(),
                              static_cast<uint32_t>(r.value), r.value, mark);
    }
    NewLine(a);
}

// The -t symbol-table listing, in collation order.
void PrintSymbolTable(Assembler& a, const std::vector<SymbolRecord*>& order) {
    int count = 0;
    if (a.lst.ListBeenOn) {
        a.lst.outFile->Write("\n");
        a.lst.LineNumber = -1;
        NewLine(a);
    }
    Center(a, "Symbol Table");
    NewLine(a);
    ListLine(a, "\n");
    ListLine(a, "              Symbol   Value        Decimal\n");
    ListLine(a, "\n");
    for (const SymbolRecord* r : order) {
        if (r->kind == Macro) {
            a.lst.outFile->Printf("%20s : <macro>\n", r->name());
            NewLine(a);
        } else if (r->kind != Undefined) {
            ++count;
            PrintSymbolRow(a, *r);
        }
    }
    // "\n%d labels used\n\n": three lines, each counted on the page.
    ListLine(a, "\n");
    a.lst.outFile->Printf("%d labels used\n", count);
    NewLine(a);
    ListLine(a, "\n");
}

}  // namespace

int strcmpxyz(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        int d = CollationTable[*x] - CollationTable[*y];
        if (d != 0 || *x == 0 || *y == 0) return d;
    }
}

namespace {

// Moves the slots into a table of `size` slots; false when memory runs out.
bool Regrow(Symbols::SlotArray& slots, size_t size) {
    Symbols::SlotArray grown;
    if (!grown.Take(size)) return false;
    const size_t mask = size - 1;
    for (Symbols::Slot slot : slots) {
        if (!slot.ref) continue;
        size_t i = slot.hash & mask;
        while (grown[i].ref) i = (i + 1) & mask;
        grown[i] = slot;
    }
    slots.swap(grown);
    return true;
}

// The most slots a reservation takes at once (32 MiB): the table grows past
// it by doubling when the names are really there.
constexpr size_t kMostReserved = size_t{1} << 22;

}  // namespace

void Symbols::Reserve(size_t names) {
    size_t size = slots.empty() ? 1024 : slots.size();
    while (names * 8 > size * 7 && size < kMostReserved) size *= 2;
    // Only a saving: without the memory the table grows as it fills.
    if (size > slots.size()) Regrow(slots, size);
}

SymbolRecord& Symbols::Enter(std::string_view name, uint32_t hash) {
    if ((records.size() + 1) * 8 > slots.size() * 7 && !Regrow(slots, slots.empty() ? 1024 : slots.size() * 2))
        throw std::bad_alloc();
    const uint32_t ref = records.Add(name);
    SymbolRecord& r = records.At(ref);
    const size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    while (slots[i].ref) i = (i + 1) & mask;
    slots[i] = Slot{hash, ref};
    return r;
}

int SetIdentifier(Assembler& a, std::string_view name, int32_t value, int kind, int flags) {
    return SetIdentifier(a, name, NameHash(name), value, kind, flags);
}

int SetIdentifier(Assembler& a, std::string_view name, uint32_t hash, int32_t value, int kind, int flags) {
    SymbolRecord* r = a.sym.Find(name, hash);
    if (!r) {
        SymbolRecord& entered = Enter(a.sym, name, hash, value, kind, flags);
        if (a.observer) [[unlikely]] ObserveDefinition(a.observer, a, entered);
        return 0;
    }
    if (r->kind != Fixed) {
        r->value = value;
        r->kind = static_cast<uint8_t>(kind);
        r->flags = static_cast<uint8_t>(flags);
        if (a.observer) [[unlikely]] ObserveDefinition(a.observer, a, *r);
        return 0;
    }
    if (a.Pass == 0) return 4;
    return r->value == value ? 0 : 18;
}

int GetIdentifier(Assembler& a, std::string_view name, int32_t& value) {
    return GetIdentifier(a, name, NameHash(name), value);
}

int GetIdentifier(Assembler& a, std::string_view name, uint32_t hash, int32_t& value) {
    const size_t known = a.sym.records.size();
    const SymbolRecord* r = IdentifierRecord(a, name, hash);
    if (!r) {
        value = 0;
        return Fixed;
    }
    if (a.sym.records.size() == known) value = r->value;  // a name entered just now gives no value
    return r->kind;
}

SymbolRecord* IdentifierRecord(Assembler& a, std::string_view name, uint32_t hash) {
    if (SymbolRecord* r = a.sym.Find(name, hash)) return r;
    if (a.sym.specialIfMode) return nullptr;
    SymbolRecord& r = Enter(a.sym, name, hash, CurrentLine(a), Undefined, 0);
    if (a.opt.errorFormat != ErrorFormat::Velk || a.observer) [[unlikely]] NoteFirstUse(a, r);
    return &r;
}

void CheckLabels(Assembler& a) {
    OutStream* debug = a.dbg.debugFile.get();
    const bool listTable = a.opt.Table && a.lst.outFile;
    std::vector<SymbolRecord*> order;
    if (debug || listTable) {
        order = SortedRecords(a.sym, [](const SymbolRecord&) { return true; });
    } else {
        order = SortedRecords(a.sym, [](const SymbolRecord& r) { return r.kind == Undefined; });
    }
    if (debug) debug->Put(0);
    for (SymbolRecord* r : order) {
        if (r->kind == Undefined) {
            ReportUndefined(a, *r);
        } else if (r->kind != Macro && debug) {
            WriteDebugSymbol(*debug, *r);
        }
    }
    if (debug) debug->Put(0);
    if (listTable) PrintSymbolTable(a, order);
}

}  // namespace velk
