// The symbol table: every name apart from keywords, found by hashing; the
// in-order walks sort once by the table's own collation.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velk {

class Assembler;

enum SymbolKind : uint8_t { Undefined = 10, Fixed = 11, Variable = 12, Macro = 13 };

struct SymbolRecord {
    std::string name;
    std::string macroText;  // body of a macro
    uint8_t kind = 0;
    uint8_t flags = 0;
    int32_t value = 0;
};

struct Symbols {
    std::deque<SymbolRecord> records;  // stable addresses: the index keys point into them
    std::unordered_map<std::string_view, uint32_t> index;
    bool specialIfMode = false;

    SymbolRecord* Find(std::string_view name);
};

int strcmpxyz(const char* a, const char* b);
// Status 0 stored, 4 fixed name defined again in pass 1, 18 fixed name got a
// different value in pass 2.
int SetIdentifier(Assembler& a, std::string_view name, int32_t value, int kind, int flags);
// Returns the kind; `value` receives the value.
int GetIdentifier(Assembler& a, std::string_view name, int32_t& value);
void CheckLabels(Assembler& a);

}  // namespace velk
