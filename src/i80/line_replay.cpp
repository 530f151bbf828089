#include "i80/line_replay.h"

#include <cstring>

#include "core/assembler.h"
#include "core/memory_image.h"
#include "i80/scanner.h"
#include "i80/target_state.h"

namespace velk::i80 {

namespace {

// The line's length in its file when pass 1 read it whole and it is at most
// 255 bytes long, else 0.
uint8_t KeptLength(const Assembler& a) {
    const size_t n = PlainLineLength(a);
    return n <= 255 ? static_cast<uint8_t>(n) : 0;
}

// The optimisation setting as a kept code line holds it.
uint8_t Optimisation(const Assembler& a) { return static_cast<uint8_t>(a.opt.NoOpt + 1); }

// Pass 2: moves past the next kept equate line; its index.
size_t TakeEquate(LineReplay& r) {
    r.equateLines.Advance();
    return r.equateNext++;
}

// Where a kept code line's bytes and fixups begin in codeBytes and
// codeFixups.
struct CodePlace {
    size_t byte;
    size_t fixup;
};

CodePlace NextPlace(const LineReplay& r) { return {r.codeByteNext, r.codeFixupNext}; }

// Pass 2: moves past the next kept code line; `place` receives where its
// bytes and fixups begin.
const LineReplay::Code& TakeCode(LineReplay& r, CodePlace& place) {
    r.codeLines.Advance();
    const LineReplay::Code& k = r.code[r.codeNext++];
    place = NextPlace(r);
    r.codeByteNext += k.count;
    r.codeFixupNext += k.fixups;
    return k;
}

// Pass 2: whether the names of a kept code line's fixups now have values
// that place as assembling the line would: defined, within 16 bits and
// below the memory size (else it is assembled again, and reports what it
// must).
[[gnu::noinline]] bool FixupsFit(const Assembler& a, const LineReplay::Code& k, size_t firstFixup) {
    for (uint32_t i = 0; i < k.fixups; ++i) {
        const SymbolRecord& name = *Target(a).parse.replay.codeFixups[firstFixup + i].name;
        if (name.kind != velk::Fixed && name.kind != velk::Variable) return false;
        if (name.value < 0 || name.value > 0xFFFF || (a.mem.MemSize != 0 && name.value >= a.mem.MemSize)) return false;
    }
    return true;
}

// Pass 2: whether a kept code line stands where it stood in pass 1, with
// the same optimisation setting and (for a line with strings) the identity
// character map again, and its fixups fit.
inline bool StandsAsBefore(const Assembler& a, const LineReplay::Code& k, const CodePlace& place) {
    const MemoryImage& m = a.mem;
    return k.location == m.LocationCounter && k.memSize == m.MemSize && k.optimisation == Optimisation(a) &&
           (!k.readString || a.chars.charMapIdentity) && m.CurrSegment != 2 &&
           (k.fixups == 0 || FixupsFit(a, k, place.fixup));
}

// Pass 2: puts the values of a kept code line's fixup names into its
// bytes, placed from the location counter on.
[[gnu::noinline]] void FillFixups(Assembler& a, const LineReplay::Code& k, size_t firstFixup) {
    for (uint32_t i = 0; i < k.fixups; ++i) {
        const StatementReads::Fixup& f = Target(a).parse.replay.codeFixups[firstFixup + i];
        const int at = a.mem.LocationCounter + f.offset;
        PutByte(a, at, f.name->value & 0xFF);
        PutByte(a, at + 1, (f.name->value >> 8) & 0xFF);
    }
}

// Pass 2: what a kept code line's statement leaves behind for its listing
// line and the statements after it, before the location counter moves.
void LeaveAsStatement(Assembler& a, const LineReplay::Code& k) {
    a.st.Cycles = k.cycles;
    a.vs.Marker = k.marker;
    Target(a).parse.ConditionCode = k.conditionCode;
    if (k.labelled) a.st.LabelValue = a.mem.LocationCounter & 0xFFFF;
}

// Pass 2: what a kept equate's statement leaves behind.
void LeaveAsEquate(Assembler& a, int32_t value) {
    a.st.LabelValue = value;
    a.vs.Marker = 0;
}

// Pass 2: places a kept code line's bytes as its statement would; the
// statement loop moves the location counter past them.
void PlaceCode(Assembler& a, const LineReplay::Code& k, const CodePlace& place) {
    LeaveAsStatement(a, k);
    for (uint32_t i = 0; i < k.count; ++i) EmitB(a, Target(a).parse.replay.codeBytes[place.byte + i]);
    if (k.fixups != 0) FillFixups(a, k, place.fixup);
}

// Pass 2: places a final kept code line's bytes where it stands as it stood
// in pass 1, and moves the location counter past them: what its statement
// would do (no bound or overlap can be met there in pass 2, as none was in
// pass 1).
void PlaceFinalCode(Assembler& a, const LineReplay::Code& k, const CodePlace& place) {
    const LineReplay& r = Target(a).parse.replay;
    MemoryImage& m = a.mem;
    LeaveAsStatement(a, k);
    if (const uint8_t* run = r.codeBytes.Run(place.byte, k.count)) {
        PutBytes(a, m.LocationCounter, run, k.count);
    } else {
        for (uint32_t i = 0; i < k.count; ++i)
            PutByte(a, m.LocationCounter + static_cast<int32_t>(i), r.codeBytes[place.byte + i]);
    }
    if (k.fixups != 0) FillFixups(a, k, place.fixup);
    m.placed += k.count;
    m.LocationCounter += k.count;
    if (a.profile.wrap16) m.LocationCounter &= 0xFFFF;
}

// The length of the file line at `line` (line feed included) when it holds
// nothing but blanks and a comment: a line the reader delivers whole (no
// end mark, short enough not to be cut) whose statement does nothing. 0 for
// any other line.
size_t CommentLineLength(const char* line, const char* end) {
    const char* p = line;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p == end || (*p != ';' && *p != '\n')) return 0;
    const size_t room = static_cast<size_t>(end - p) < kMaxLine ? static_cast<size_t>(end - p) : kMaxLine;
    const void* lineEnd = std::memchr(p, '\n', room);
    if (!lineEnd) return 0;
    const size_t length = static_cast<size_t>(static_cast<const char*>(lineEnd) - line) + 1;
    if (length >= kMaxLine || std::memchr(line, 0x1A, length)) return 0;
    return length;
}

}  // namespace

bool NoteEquate(Assembler& a, bool constant) {
    LineReplay& r = Target(a).parse.replay;
    if (!a.reads.Pure() || !a.src.lineKey || a.vs.DSP != 0 || a.vs.Top().kind != KNumber) return false;
    r.equateLines.Add(a.src.lineKey);
    r.equateValues.push_back(a.vs.Top().value);
    r.equateLength.push_back(0);
    r.kept = constant ? LineReplay::Kept::Constant : LineReplay::Kept::Equate;
    return true;
}

void NoteCode(Assembler& a) {
    const StatementState& st = a.st;
    LineReplay& r = Target(a).parse.replay;
    const MemoryImage& m = a.mem;
    if (st.warns || !a.src.lineKey || m.CurrSegment == 2 || m.ByteCount > 0xFFFF) return;
    const uint32_t fixups = a.reads.Pure() ? 0 : a.reads.FixupCount();
    if (!a.reads.Pure() && fixups == 0) return;
    if (m.LocationCounter < 0 || m.LocationCounter > 0xFFFF || m.MemSize < 0 || m.MemSize > 0xFFFF) return;
    r.codeLines.Add(a.src.lineKey);
    r.code.push_back({static_cast<uint16_t>(m.LocationCounter), static_cast<uint16_t>(m.MemSize),
                      static_cast<uint16_t>(m.ByteCount), static_cast<int16_t>(st.Cycles),
                      static_cast<int8_t>(a.vs.Marker), static_cast<int8_t>(Target(a).parse.ConditionCode), false,
                      Optimisation(a), a.reads.ReadAString(), static_cast<uint8_t>(fixups), !st.Label.empty(),
                      KeptLength(a)});
    for (uint32_t i = 0; i < fixups; ++i) r.codeFixups.push_back(a.reads.FixupAt(i));
    if (uint8_t* room = r.codeBytes.Extend(static_cast<size_t>(m.ByteCount))) {
        for (int i = 0; i < m.ByteCount; ++i) room[i] = PlacedByte(m, m.LocationCounter + i);
    } else {
        for (int i = 0; i < m.ByteCount; ++i) r.codeBytes.push_back(PlacedByte(m, m.LocationCounter + i));
    }
    if (m.ByteCount > 0) r.kept = LineReplay::Kept::Code;
}

// A constant's equate then needs nothing more of pass 2 (an assignment
// must run again: later lines of pass 2 read the value it gives at this
// point); an instruction needs its bytes placed and its label has the same
// value again.
void NoteStatementDone(Assembler& a) {
    const StatementState& st = a.st;
    LineReplay& r = Target(a).parse.replay;
    const LineReplay::Kept kept = r.kept;
    r.kept = LineReplay::Kept::Nothing;
    if (a.diag.NumErrors != st.errorsAtStart || st.warns || a.mem.Overwrite != 0) return;
    if (kept == LineReplay::Kept::Constant) {
        const uint8_t length = KeptLength(a);
        r.equateLength.back() = length > LineReplay::kFinalEquate ? length : LineReplay::kFinalEquate;
    }
    if (kept == LineReplay::Kept::Code) r.code.back().final = true;
}

bool ReplayLine(Assembler& a) {
    StatementState& st = a.st;
    LineReplay& r = Target(a).parse.replay;
    const char* key = a.src.lineKey;
    if (!key || !a.cond.Active() || a.st.StructBusy) return false;
    if (r.equateLines.IsNext(key)) {
        // An equate that is not final is taken by RecallEquate.
        if (r.equateLength[r.equateNext] == 0) return false;
        // What the equate leaves for the listing line: the value form.
        st.HasLabel = 1;
        LeaveAsEquate(a, r.equateValues[TakeEquate(r)]);
        // An analysis sees the statement's label as assembling it shows it.
        if (a.observer) [[unlikely]]
            TakeLineLabel(a);
    } else if (r.codeLines.IsNext(key)) {
        CodePlace place;
        const LineReplay::Code& k = TakeCode(r, place);
        if (!k.final || !StandsAsBefore(a, k, place)) return false;
        PlaceCode(a, k, place);
        if (k.labelled && a.observer) [[unlikely]]
            TakeLineLabel(a);
    } else {
        return false;
    }
    Target(a).scan.input = a.src.LineBuffer + std::strlen(a.src.LineBuffer);
    Target(a).scan.StateMachine = 0;
    return true;
}

bool RecallEquate(Assembler& a) {
    LineReplay& r = Target(a).parse.replay;
    if (!a.src.lineKey || !r.equateLines.IsNext(a.src.lineKey)) return false;
    const size_t next = TakeEquate(r);
    a.vs.Clear();
    Push(a, KNumber, r.equateValues[next]);
    a.vs.Marker = 0;
    LeaveAtLineEnd(a);
    return true;
}

bool MayBeComment(const char* line, const char* end) {
    while (line < end && (*line == '\t' || *line == ' ')) ++line;
    return line < end && (*line == ';' || *line == '\n');
}

void PassFileLines(Assembler& a, bool known, const char* key) {
    LineReplay& r = Target(a).parse.replay;
    // Nothing done while passing over lines changes these.
    if (a.st.StructBusy || a.opt.Listing > 0) return;
    FileLinePasser lines(a, a.src, a.opt, a.mem.placed);
    if (!lines.Start(key)) return;
    const bool knownHere = known && a.cond.Active();
    const char* const end = lines.End();
    while (key < end) {
        size_t length;
        if (knownHere && r.equateLines.IsNext(key)) {
            length = r.equateLength[r.equateNext];
            if (length <= LineReplay::kFinalEquate) return;  // not to be passed over unread
            if (!lines.Pass(key, length)) return;
            LeaveAsEquate(a, r.equateValues[TakeEquate(r)]);
        } else if (knownHere && r.codeLines.IsNext(key)) {
            const LineReplay::Code& next = r.code[r.codeNext];
            length = next.length;
            if (!next.final || !StandsAsBefore(a, next, NextPlace(r)) || !lines.Pass(key, length)) return;
            CodePlace place;
            const LineReplay::Code& k = TakeCode(r, place);
            PlaceFinalCode(a, k, place);
        } else if ((length = MayBeComment(key, end) ? CommentLineLength(key, end) : 0) != 0) {
            if (!lines.Pass(key, length)) return;
        } else {
            return;
        }
        key += length;
    }
}

}  // namespace velk::i80
