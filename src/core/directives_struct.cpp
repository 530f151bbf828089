// Structure definitions: the grammar actions of a struct block, which name
// member offsets, and the struct keyword's handler, which names the whole.
#include <cstdint>
#include <cstring>

#include "core/assembler.h"
#include "core/directives.h"
#include "core/error_numbers.h"

namespace velk {

namespace {

constexpr int kStructFlags = 0x40;

// Offsets wrap around like every other 32-bit value.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Pops a numeric operand of a structure line; 15 when it is undefined.
int PopOperand(Assembler& a, int32_t& value) {
    if (a.vs.Empty() || a.vs.Top().kind == KUndefined) return kUndefined;
    value = a.vs.Top().value;
    Pop(a);
    return 0;
}

// Pops a name that the scanner pushed as a string entry. An invalid line
// can bring another entry here (a value read as the lookahead, as in
// "db name 5"): that is a syntax error, never a name.
int PopName(Assembler& a, std::string& name) {
    if (a.vs.Empty() || a.vs.Top().kind != KString) return kSyntax;
    name = std::move(a.vs.Top().text);
    Pop(a);
    return 0;
}

int DefinitionStatus(int status) {
    if (status == 4) return kRedefinition;
    if (status == 18) return kPhase;
    return 0;
}

}  // namespace

int StartStruct(Assembler& a, int arg) {
    int32_t offset = 0;
    if (arg == 1) {
        if (int err = PopOperand(a, offset)) return err;
    }
    if (int err = PopName(a, a.dir.StructName)) return err;
    a.dir.StructOffset = offset;
    a.dir.StructValue = offset;
    ListStruct(a, true);
    return 0;
}

int AddStruct(Assembler& a, int arg) {
    int32_t size = arg;
    if (arg == 3) {
        if (int err = PopOperand(a, size)) return err;
        if (size <= 0) return kValueRange;
    }
    std::string name;
    if (int err = PopName(a, name)) return err;
    a.dir.StructValue = a.dir.StructOffset;
    int status = SetIdentifier(a, name, a.dir.StructOffset, Fixed, kStructFlags + arg);
    if (status == 4) return kRedefinition;
    a.dir.StructOffset = Wrap(static_cast<int64_t>(a.dir.StructOffset) + size);
    if (status == 18) return kPhase;
    ListStruct(a, true);
    return 0;
}

int PadStruct(Assembler& a, int arg) {
    int64_t offset = a.dir.StructOffset;
    if (arg == 0) {
        offset += offset & 1;
    } else {
        int32_t n = 0;
        if (int err = PopOperand(a, n)) return err;
        if (arg == 1) {
            if (n <= 1) return kValueRange;
            int64_t rest = offset % n;
            if (rest < 0) rest += n;
            if (rest != 0) offset += n - rest;
        } else {
            if (n <= 0) return kValueRange;
            offset += n;
        }
    }
    a.dir.StructOffset = Wrap(offset);
    ListStruct(a, false);
    return 0;
}

int StopStruct(Assembler& a, int) {
    a.st.StructBusy = 0;
    return 0;
}

int EndStruct(Assembler& a, int) {
    int status = SetIdentifier(a, a.dir.StructName, a.dir.StructOffset, Fixed, kStructFlags);
    a.dir.StructName.clear();
    if (int err = DefinitionStatus(status)) return err;
    a.st.StructBusy = 0;
    return 0;
}

void ListStruct(Assembler& a, bool withValue) {
    if (a.opt.Listing <= 0 || !a.lst.outFile) return;
    char* line = a.src.LineBuffer;
    int room = a.opt.Width - a.opt.LeftOffset;
    if (room < 0) room = 0;
    if (room + 2 <= static_cast<int>(sizeof a.src.LineBuffer) && std::strlen(line) > static_cast<size_t>(room)) {
        line[room] = '\n';
        line[room + 1] = '\0';
    }
    const char* filler = a.opt.ShowCycles ? "     " : "";
    if (withValue)
        a.lst.outFile->Printf("%04x =                  %s%s", static_cast<unsigned>(a.dir.StructValue), filler, line);
    else
        a.lst.outFile->Printf("                        %s%s", filler, line);
    NewLine(a);
}

}  // namespace velk
