#include "i80/statements.h"

#include <cstring>

#include "core/assembler.h"
#include "core/directives.h"
#include "core/macros.h"
#include "core/memory_image.h"
#include "i80/cpu.h"
#include "i80/encoders.h"
#include "i80/keywords.h"
#include "i80/quick_expression.h"
#include "i80/tokens.h"

namespace velk::i80 {

namespace {

bool IsLineEnd(int t) { return t == T_newline || t == T_newline2; }

bool Active(const StatementState& st) { return st.ConditionStack[st.ConditionSP].active != 0; }

// The line end has been seen once: the next scanner call reads a new line
// instead of repeating it.
void FinishLine(Assembler& a) {
    if (a.scan.StateMachine == 1) a.scan.StateMachine = 0;
}

void ResetStatement(Assembler& a) {
    a.vs.Clear();
    a.mem.Overwrite = 0;
    a.scan.Feed = 0;
    a.scan.overflowReported = 0;
    a.st.HasLabel = 0;
    a.mem.ByteCount = 0;
    a.st.Cycles = 0;
    a.st.symType = a.mem.CurrSegment * 16;
    a.st.Label.clear();
    a.sym.specialIfMode = false;
    a.scan.impure = false;
    a.scan.readString = false;
    a.scan.forwardNames = 0;
    a.scan.unsettled = false;
    a.mem.forwardWordCount = 0;
    a.st.warns = false;
    a.st.remembered = StatementState::Remembered::Nothing;
    a.st.errorsAtStart = a.diag.NumErrors;
}

uint8_t KnownLength(const Assembler& a) {
    const size_t n = PlainLineLength(a);
    return n <= 255 ? static_cast<uint8_t>(n) : 0;
}

bool IsEquate(const KeywordRow* row) { return row->handler == Equate && row->classToken == T_expression; }

// Pass 1: remembers an equate whose value came from numbers and fixed
// symbols only (fixed symbols keep their values in pass 2).
bool RememberEquate(Assembler& a) {
    StatementState& st = a.st;
    if (a.scan.impure || !a.src.lineKey || a.vs.DSP != 0 || a.vs.Top().kind != KNumber) return false;
    st.knownEquateLines.Add(a.src.lineKey);
    st.knownEquateValues.push_back(a.vs.Top().value);
    st.knownEquateLength.push_back(0);
    st.remembered = StatementState::Remembered::Equate;
    return true;
}

// Instructions, data lists and reserved space, whose only effect is the
// bytes they place (set is an instruction only where it places bytes: else
// it assigns a value).
bool PlacesBytesOnly(const KeywordRow* row) {
    return row->cyclesZ80 != 0 || row->handler == ByteList || row->handler == WordList || row->handler == DefSpace ||
           row->handler == Set;
}

// The scanner as the parse of the whole line leaves it.
void AtLineEnd(Assembler& a) {
    a.scan.Feed = 0;
    a.scan.input = a.src.LineBuffer + std::strlen(a.src.LineBuffer);
    a.scan.StateMachine = 1;
    a.scan.lastToken = T_newline;
}

// The optimisation setting as a known code line keeps it.
uint8_t Optimisation(const Assembler& a) { return static_cast<uint8_t>(a.opt.NoOpt + 1); }

// Pass 1, an impure statement: how many words of its bytes pass 2 fills in
// with the values of names not yet defined, when nothing else made it
// impure and each such name it read stands alone as one of those words;
// else 0 (pass 2 assembles it again).
uint32_t ForwardWords(const Assembler& a) {
    const uint32_t n = a.mem.forwardWordCount;
    if (a.scan.unsettled || n == 0 || n > MemoryImage::kMostForwardWords || n != a.scan.forwardNames) return 0;
    return n;
}

// Pass 1: remembers the bytes of a statement made from numbers and fixed
// symbols only (or with words for names defined later), where it stands.
void RememberCode(Assembler& a, Handler handler) {
    StatementState& st = a.st;
    const MemoryImage& m = a.mem;
    if (st.warns || !a.src.lineKey || m.CurrSegment == 2 || m.ByteCount > 0xFFFF) return;
    const uint32_t words = a.scan.impure ? ForwardWords(a) : 0;
    if (a.scan.impure && words == 0) return;
    if (m.ByteCount == 0 && handler == Set) return;
    if (m.LocationCounter < 0 || m.LocationCounter > 0xFFFF || m.MemSize < 0 || m.MemSize > 0xFFFF) return;
    st.knownCodeLines.Add(a.src.lineKey);
    st.knownCode.push_back({static_cast<uint16_t>(m.LocationCounter), static_cast<uint16_t>(m.MemSize),
                            static_cast<uint16_t>(m.ByteCount),
                            static_cast<int16_t>(st.Cycles), static_cast<int8_t>(a.vs.Marker),
                            static_cast<int8_t>(st.ConditionCode), false, Optimisation(a), a.scan.readString,
                            static_cast<uint8_t>(words), KnownLength(a)});
    for (uint32_t i = 0; i < words; ++i) st.knownCodeWords.push_back(m.forwardWords[i]);
    for (int i = 0; i < m.ByteCount; ++i)
        st.knownCodeBytes.push_back(PlacedByte(m, m.LocationCounter + i));
    if (m.ByteCount > 0) st.remembered = StatementState::Remembered::Code;
}

// Pass 1, the statement done: marks what it remembered as final when the
// line made no report. A constant's equate then needs nothing more of pass
// 2 (an assignment must run again: later lines of pass 2 read the value it
// gives at this point); an instruction needs its bytes placed and its label
// has the same value again.
void MarkFinal(Assembler& a) {
    StatementState& st = a.st;
    if (a.diag.NumErrors != st.errorsAtStart || st.warns || a.mem.Overwrite != 0) return;
    if (st.remembered == StatementState::Remembered::Constant) {
        const uint8_t length = KnownLength(a);
        st.knownEquateLength.back() = length > StatementState::kFinalEquate ? length : StatementState::kFinalEquate;
    }
    if (st.remembered == StatementState::Remembered::Code) st.knownCode.back().final = true;
}

// Pass 2: moves past the next known equate line; its index.
size_t TakeKnownEquate(StatementState& st) {
    st.knownEquateLines.Advance();
    return st.knownEquateNext++;
}

// Where a known code line's bytes and forward words begin in knownCodeBytes
// and knownCodeWords.
struct KnownPlace {
    size_t byte;
    size_t word;
};

// Pass 2: where the next known code line's bytes and words begin.
KnownPlace NextKnownPlace(const StatementState& st) { return {st.knownCodeByteNext, st.knownCodeWordNext}; }

// Pass 2: moves past the next known code line; `place` receives where its
// bytes and words begin.
const StatementState::KnownCode& TakeKnownCode(StatementState& st, KnownPlace& place) {
    st.knownCodeLines.Advance();
    const StatementState::KnownCode& k = st.knownCode[st.knownCodeNext++];
    place = NextKnownPlace(st);
    st.knownCodeByteNext += k.count;
    st.knownCodeWordNext += k.forwardWords;
    return k;
}

// Pass 2: whether the names a known code line placed as words before they
// were defined now have values that place as assembling the line would:
// defined, within 16 bits and below the memory size (else it is assembled
// again, and reports what it must).
[[gnu::noinline]] bool ForwardWordsFit(const Assembler& a, const StatementState::KnownCode& k, size_t firstWord) {
    for (uint32_t i = 0; i < k.forwardWords; ++i) {
        const SymbolRecord& name = *a.st.knownCodeWords[firstWord + i].name;
        if (name.kind != velk::Fixed && name.kind != velk::Variable) return false;
        if (name.value < 0 || name.value > 0xFFFF || (a.mem.MemSize != 0 && name.value >= a.mem.MemSize)) return false;
    }
    return true;
}

// Pass 2: whether a known code line stands where it stood in pass 1, with
// the same optimisation setting and (for a line with strings) the identity
// character map again, and its forward words fit; otherwise it is
// assembled anew.
inline bool StandsAsBefore(const Assembler& a, const StatementState::KnownCode& k, const KnownPlace& place) {
    const MemoryImage& m = a.mem;
    return k.location == m.LocationCounter && k.memSize == m.MemSize && k.optimisation == Optimisation(a) &&
           (!k.readString || a.scan.charMapIdentity) && m.CurrSegment != 2 &&
           (k.forwardWords == 0 || ForwardWordsFit(a, k, place.word));
}

// Pass 2: puts the values of a known code line's forward names into its
// bytes, placed from the location counter on.
[[gnu::noinline]] void FillForwardWords(Assembler& a, const StatementState::KnownCode& k, size_t firstWord) {
    for (uint32_t i = 0; i < k.forwardWords; ++i) {
        const MemoryImage::ForwardWord& w = a.st.knownCodeWords[firstWord + i];
        const int at = a.mem.LocationCounter + w.offset;
        PutByte(a, at, w.name->value & 0xFF);
        PutByte(a, at + 1, (w.name->value >> 8) & 0xFF);
    }
}

// Pass 2: what a known code line's statement leaves behind (for the
// listing line and the statements after it).
void LeaveAsStatement(Assembler& a, const StatementState::KnownCode& k) {
    a.st.Cycles = k.cycles;
    a.vs.Marker = k.marker;
    a.st.ConditionCode = k.conditionCode;
}

// Pass 2: places a known code line's bytes as its statement would.
void PlaceKnownCode(Assembler& a, const StatementState::KnownCode& k, const KnownPlace& place) {
    for (uint32_t i = 0; i < k.count; ++i) EmitB(a, a.st.knownCodeBytes[place.byte + i]);
    if (k.forwardWords != 0) FillForwardWords(a, k, place.word);
    LeaveAsStatement(a, k);
}

// Pass 2: places a final known code line's bytes where it stands as it
// stood in pass 1, and moves the location counter past them: what its
// statement would do (no bound or overlap can be met there in pass 2, as
// none was in pass 1).
void PlaceFinalCode(Assembler& a, const StatementState::KnownCode& k, const KnownPlace& place) {
    StatementState& st = a.st;
    MemoryImage& m = a.mem;
    if (const uint8_t* run = st.knownCodeBytes.Run(place.byte, k.count)) {
        PutBytes(a, m.LocationCounter, run, k.count);
    } else {
        for (uint32_t i = 0; i < k.count; ++i)
            PutByte(a, m.LocationCounter + static_cast<int32_t>(i), st.knownCodeBytes[place.byte + i]);
    }
    if (k.forwardWords != 0) FillForwardWords(a, k, place.word);
    m.placed += k.count;
    m.LocationCounter += k.count;
    if (a.profile.wrap16) m.LocationCounter &= 0xFFFF;
    LeaveAsStatement(a, k);
}

// Pass 2: places the bytes pass 1 made for this line where it stood then.
bool RecallCode(Assembler& a) {
    StatementState& st = a.st;
    if (!a.src.lineKey || !st.knownCodeLines.IsNext(a.src.lineKey)) return false;
    KnownPlace place;
    const StatementState::KnownCode& k = TakeKnownCode(st, place);
    if (!StandsAsBefore(a, k, place)) return false;
    AtLineEnd(a);
    PlaceKnownCode(a, k, place);
    return true;
}

// Pass 2: the value pass 1 found for this equate line, pushed as the parse
// would push it, with the scanner at the line end as the parse leaves it.
bool RecallEquate(Assembler& a) {
    StatementState& st = a.st;
    if (!a.src.lineKey || !st.knownEquateLines.IsNext(a.src.lineKey)) return false;
    const size_t next = TakeKnownEquate(st);
    a.vs.Clear();
    Push(a, KNumber, st.knownEquateValues[next]);
    a.vs.Marker = 0;
    AtLineEnd(a);
    return true;
}

}  // namespace

bool PassKnownLine(Assembler& a) {
    StatementState& st = a.st;
    const char* key = a.src.lineKey;
    if (!key || !Active(st) || a.scan.StructBusy) return false;
    if (st.knownEquateLines.IsNext(key)) {
        if (st.knownEquateLength[st.knownEquateNext] == 0) return false;
        // What the equate leaves for the listing line: the value form.
        st.HasLabel = 1;
        st.LabelValue = st.knownEquateValues[TakeKnownEquate(st)];
    } else if (st.knownCodeLines.IsNext(key)) {
        const StatementState::KnownCode& next = st.knownCode[st.knownCodeNext];
        if (!next.final || !StandsAsBefore(a, next, NextKnownPlace(st))) return false;
        KnownPlace place;
        const StatementState::KnownCode& k = TakeKnownCode(st, place);
        PlaceKnownCode(a, k, place);
    } else {
        return false;
    }
    a.scan.input = a.src.LineBuffer + std::strlen(a.src.LineBuffer);
    a.scan.StateMachine = 0;
    return true;
}

namespace {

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

// Whether the file line at `line` may hold nothing but a comment:
// the quick test before CommentLineLength (the file ends at `end`).
bool MayBeComment(const char* line, const char* end) {
    while (line < end && (*line == '\t' || *line == ' ')) ++line;
    return line < end && (*line == ';' || *line == '\n');
}

// With no listing or observer: passes over the lines that need nothing but
// counting, one after another, straight from the file's contents, doing for
// each what reading and assembling it would do. In both passes these are
// comment lines and empty lines; in pass 2 (with no debug file either) also
// the lines pass 1 found complete, whose bytes are placed. Stops at the
// first line that needs more.
void PassPlainLines(Assembler& a, bool known, const char* key) {
    StatementState& st = a.st;
    MemoryImage& m = a.mem;
    // Nothing done while passing over lines changes these.
    if (a.scan.StructBusy || a.opt.Listing > 0) return;
    FileLinePasser lines(a, a.src, a.opt, m.placed);
    if (!lines.Start(key)) return;
    const bool knownHere = known && Active(st);
    const char* const end = lines.End();
    for (; key < end; ) {
        size_t length;
        if (knownHere && st.knownEquateLines.IsNext(key)) {
            length = st.knownEquateLength[st.knownEquateNext];
            if (length <= StatementState::kFinalEquate) return;  // not to be passed over unread
            if (!lines.Pass(key, length)) return;
            TakeKnownEquate(st);
        } else if (knownHere && st.knownCodeLines.IsNext(key)) {
            const StatementState::KnownCode& next = st.knownCode[st.knownCodeNext];
            length = next.length;
            if (!next.final || !StandsAsBefore(a, next, NextKnownPlace(st)) || !lines.Pass(key, length)) return;
            KnownPlace place;
            const StatementState::KnownCode& k = TakeKnownCode(st, place);
            PlaceFinalCode(a, k, place);
        } else if ((length = MayBeComment(key, end) ? CommentLineLength(key, end) : 0) != 0) {
            if (!lines.Pass(key, length)) return;
        } else {
            return;
        }
        key += length;
    }
}

enum class Next { Define, Record, End };

// Reads the rest of a line that is not assembled. The values the scanner
// pushes are dropped as they come: a skipped line reports nothing of its
// own, so it must never fill the value stack (whose overflow report would
// also drop the line end and swallow the next line).
Next SkipLine(Assembler& a) {
    for (;;) {
        a.vs.Clear();
        int t = Scanner(a, 1);
        if (t == T_end_of_input) return Next::End;
        if (IsLineEnd(t)) {
            FinishLine(a);
            return Next::Define;
        }
    }
}

// Pass 1: what the parse and the handler of an earlier statement of the
// same text did, done again; the handler's result.
int TakeRegisterLine(Assembler& a, const RegisterLines::Entry& e) {
    AtLineEnd(a);
    a.sym.specialIfMode = false;
    int rc = 0;
    for (uint32_t i = 0; i < e.count; ++i) rc = EmitB(a, e.bytes[i]);
    a.st.Cycles = e.cycles;
    a.vs.Marker = e.markerLeft;
    if (e.setsCondition) a.st.ConditionCode = e.conditionLeft;
    return rc;
}

// Pass 1, with no listing or observer: instructions with register operands
// alone take the results of earlier ones of the same text.
bool TakesRegisterLines(const Assembler& a) {
    return a.Pass == 0 && a.opt.Listing <= 0 && !a.observer && a.src.lineKey && a.opt.pass2Reuse;
}

// After the parse: whether the operands on the value stack are registers
// alone, read from no symbol, number or string.
bool OperandsAreRegisters(Assembler& a) {
    if (a.scan.impure) return false;
    for (int i = 0; i <= a.vs.DSP; ++i)
        if (a.vs.At(i).kind != KRegister) return false;
    return true;
}

// The handlers that read the operand marker, and those that read the
// condition code: besides the operands, what a parse leaves for its handler.
// No other handler looks at either (a handler that comes to read one must
// be named here, or a kept result would ignore a value it depends on).
bool ReadsMarker(const KeywordRow* row) {
    const Handler h = row->handler;
    return h == Load || h == Exchange || h == Add16 || h == Set || h == Jump || h == InOut || h == InOutZ180 ||
           h == Nop || h == CharMap || h == End || h == DefSpace;
}
bool ReadsCondition(const KeywordRow* row) {
    const Handler h = row->handler;
    return h == Jump || h == Call || h == Ret;
}

// What a statement found before its parse and its handler, so that its
// result can be kept for the statements of the same text.
class RegisterShapeWatch {
public:
    explicit RegisterShapeWatch(const Assembler& a)
        : marker_(a.vs.Marker), condition_(a.st.ConditionCode), marks_(a.vs.marks),
          conditions_(a.st.conditionsTaken) {}
    // The handler is done, with result 0: keeps its bytes and what it left,
    // when the statement made no report, placed its bytes in the image (not
    // in the uninitialised segment) and its values fit an entry.
    void Keep(Assembler& a, const KeywordRow* row, const RegisterLines::Key& key) const {
        StatementState& st = a.st;
        const MemoryImage& m = a.mem;
        if (a.diag.NumErrors != st.errorsAtStart || st.warns || m.Overwrite != 0 || m.CurrSegment == 2) return;
        if (m.ByteCount <= 0 || m.ByteCount > static_cast<int32_t>(RegisterLines::kMostBytes)) return;
        if (!Small(marker_) || !Small(condition_) || !Small(a.vs.Marker) || !Small(st.ConditionCode)) return;
        RegisterLines::Entry e{};
        e.needsMarker = ReadsMarker(row) && a.vs.marks == marks_;
        e.needsCondition = ReadsCondition(row) && st.conditionsTaken == conditions_;
        e.setsCondition = st.conditionsTaken != conditions_ || st.ConditionCode != condition_;
        e.markerFound = static_cast<int8_t>(marker_);
        e.conditionFound = static_cast<int8_t>(condition_);
        e.markerLeft = static_cast<int8_t>(a.vs.Marker);
        e.conditionLeft = static_cast<int8_t>(st.ConditionCode);
        e.cycles = static_cast<int16_t>(st.Cycles);
        e.count = static_cast<uint8_t>(m.ByteCount);
        for (int i = 0; i < m.ByteCount; ++i) e.bytes[i] = PlacedByte(m, m.LocationCounter + i);
        st.registerLines.Add(key, e);
    }

private:
    static bool Small(int32_t v) { return v >= -128 && v <= 127; }
    int32_t marker_;
    int32_t condition_;
    uint32_t marks_;
    uint32_t conditions_;
};

Next KeywordStatement(Assembler& a, const KeywordRow* row) {
    StatementState& st = a.st;
    if (!row) {
        Error(a, 7);
        return Next::Define;
    }
    if (row->labelRule == 0 && !st.Label.empty()) {
        Error(a, 6);
        return Next::Record;
    }
    if (row->labelRule == 2 && st.Label.empty()) {
        Error(a, 8);
        return Next::Record;
    }
    a.scan.Feed = row->classToken;
    a.sym.specialIfMode = row->ifMode != 0;
    if (row->classToken == T_struct_class) a.scan.StructBusy = 1;
    if (row->cyclesZ80 != 0) {
        st.symType += 5;
        if (a.mem.CurrSegment == 2) {
            Error(a, 22);
            return Next::Define;
        }
    }
    st.Cycles = a.opt.ExtInstr >= 2 ? row->cyclesZ80 : row->cycles8080;
    const bool equate = IsEquate(row) && !a.scan.StructBusy;
    const bool code = !a.scan.StructBusy && PlacesBytesOnly(row);
    const bool reuse = a.Pass == 1 && a.opt.pass2Reuse;
    if (code && reuse && RecallCode(a)) {
        FinishLine(a);
        return Next::Define;
    }
    RegisterLines::Key shape{};
    // Alignment pads to where the line stands: its result is not the text's.
    const bool shaped = code && row->handler != DefSpace && TakesRegisterLines(a) &&
                        RegisterLines::KeyOf(row, a.scan.input, a.opt.ExtInstr, a.opt.NoOpt, shape);
    const RegisterLines::Entry* known = shaped ? st.registerLines.Find(shape, a.vs.Marker, st.ConditionCode) : nullptr;
    int rc;
    if (known) {
        rc = TakeRegisterLine(a, *known);
    } else {
        const RegisterShapeWatch watch(a);
        if (equate && reuse && RecallEquate(a)) {
            // parsed in pass 1
        } else if (row->classToken != 0 && !(equate && QuickExpression(a)) && Parser(a) != 0) {
            // A failed structure block ends structure mode, so that the
            // following lines are read as ordinary statements again.
            a.scan.StructBusy = 0;
            a.sym.specialIfMode = false;
            return Next::Define;
        } else if (equate && a.Pass == 0 && RememberEquate(a) && row->value == 0) {
            st.remembered = StatementState::Remembered::Constant;
        }
        a.sym.specialIfMode = false;
        const bool registersOnly = shaped && OperandsAreRegisters(a);
        rc = row->handler(a, row->value);
        if (registersOnly && rc == 0) watch.Keep(a, row, shape);
    }
    if (rc != 0) {
        if (a.mem.ByteCount == 0) st.Cycles = 0;
        if (rc != a.mem.Overwrite) Error(a, rc);
    }
    if (a.mem.Overwrite != 0) Error(a, a.mem.Overwrite);
    else if (rc == 0 && code && a.Pass == 0) RememberCode(a, row->handler);
    // The parse has read the line end: the next token comes from the next
    // line, with no empty statement in between.
    FinishLine(a);
    return Next::Define;
}

// Reads the label or the mnemonic of a line and carries the statement out.
Next Statement(Assembler& a, int tok) {
    StatementState& st = a.st;
    const KeywordRow* row = tok == T_identifier ? FindScannedKeyword(a) : nullptr;
    if (a.scan.LabelColumn && row && Active(st)) {
        Error(a, 21);
        return Next::Record;
    }
    if (!Active(st) && (!row || row->ifMode == 0)) return SkipLine(a);
    if (tok != T_identifier) {
        Error(a, 3);
        return Next::Record;
    }
    if (a.scan.LabelColumn) {
        st.Label.assign(a.scan.Identifier, a.scan.IdentifierLength);
        st.LabelHash = a.scan.IdentifierHash;
        // A colon right after the label is taken here, as the scanner
        // would take it.
        if (*a.scan.input == ':') {
            a.scan.token = a.scan.input++;
            a.scan.lastToken = Colon;
        }
        int t = Scanner(a, 1);
        if (t == Colon) t = Scanner(a, 1);
        if (t == T_end_of_input) return Next::End;
        if (IsLineEnd(t)) {
            FinishLine(a);
            return Next::Define;
        }
        if (t < 0) {
            Error(a, 2);
            return Next::Define;
        }
        if (t == AssignToken) return KeywordStatement(a, AssignmentRow());
        if (t == T_identifier) return KeywordStatement(a, FindScannedKeyword(a));
        Error(a, 7);
        return Next::Define;
    }
    // Most programs define no macro: then no statement needs the look-up.
    SymbolRecord* macro =
        a.sym.HasMacros()
            ? a.sym.Find(std::string_view(a.scan.Identifier, a.scan.IdentifierLength), a.scan.IdentifierHash)
            : nullptr;
    if (macro && macro->kind == velk::Macro) {
        if (a.observer) [[unlikely]]
            ObserveUse(a.observer, a, std::string_view(a.scan.token, a.scan.IdentifierLength));
        std::string name(macro->Name());
        std::string args = CollectArguments(a.scan.input);
        DiscardLine(a);
        PushMacro(a, name, &a.sym.MacroText(*macro), args);
        return Next::Define;
    }
    return KeywordStatement(a, row);
}

void DefineLabel(Assembler& a) {
    StatementState& st = a.st;
    if (st.HasLabel || st.Label.empty()) return;
    st.LabelValue = a.mem.LocationCounter & 0xFFFF;
    int status = SetIdentifier(a, st.Label, st.LabelHash, st.LabelValue, velk::Fixed, st.symType);
    if (status == 4) Error(a, 17);
    else if (status == 18) Error(a, 18);
}

// Inlined into the statement loop, as it was before the observer's hook.
[[gnu::always_inline]] inline void FinishStatement(Assembler& a) {
    if (a.observer) [[unlikely]] ObserveDone(a.observer, a);
    if (a.Pass == 1 && a.dbg.debugFile && a.mem.ByteCount > 0 && a.mem.CurrSegment == 0)
        StoreDebugInfo(a, a.mem.LocationCounter, CurrentFile(a), CurrentLine2(a));
    // A line the reader marked for the listing; PrintLine does nothing for others.
    if (a.src.NeedListing) PrintLine(a);
    a.mem.LocationCounter += a.mem.ByteCount;
    if (a.profile.wrap16) a.mem.LocationCounter &= 0xFFFF;
}

}  // namespace

void QuickParser(Assembler& a) {
    a.st.InMacroLine = 0;
    a.src.NeedListing = 0;
    a.scan.StateMachine = 0;
    const bool reuse = a.Pass == 1 && a.opt.pass2Reuse;
    const bool passLines = !a.observer && a.opt.pass2Reuse;
    const bool passKnown = reuse && !a.dbg.debugFile;
    for (;;) {
        if (passLines && *a.scan.input == '\0' && a.scan.StateMachine == 0 && a.scan.Feed == 0) {
            const char* key = NextFileLine(a.src);
            if (key && (passKnown || MayBeComment(key, FileEnd(a.src)))) PassPlainLines(a, passKnown, key);
        }
        ResetStatement(a);
        a.scan.statementStart = reuse;
        int tok = Scanner(a, 1);
        a.scan.statementStart = false;
        if (a.observer) [[unlikely]] ObserveStart(a.observer, a);
        a.st.InMacroLine = a.src.FSP >= 0 && a.src.FileStack[a.src.FSP].IsMacro();
        if (tok == T_end_of_input) break;
        if (tok == kKnownLine) {
            FinishStatement(a);
            continue;
        }
        Next next = Next::Define;
        if (IsLineEnd(tok)) FinishLine(a);
        else next = Statement(a, tok);
        if (next == Next::End) break;
        if (next == Next::Define) DefineLabel(a);
        if (a.Pass == 0) MarkFinal(a);
        FinishStatement(a);
    }
    a.sym.specialIfMode = false;
    if (a.st.ConditionSP != 0) Error(a, 23);
}

int PushIf(Assembler& a, int) {
    StatementState& st = a.st;
    bool condition = false;
    if (!a.vs.Empty()) {
        condition = a.vs.Top().kind != KUndefined && a.vs.Top().value != 0;
        Pop(a);
    }
    if (st.NestedIfs != 0) {
        ++st.NestedIfs;
        return 0;
    }
    if (Active(st)) {
        if (st.ConditionSP >= 9) return 5;
        ++st.ConditionSP;
        st.ConditionStack[st.ConditionSP] = {condition ? 1 : 0, CurrentLine2(a)};
        return 0;
    }
    st.NestedIfs = 1;
    return 0;
}

int Else(Assembler& a, int) {
    StatementState& st = a.st;
    if (st.ConditionSP == 0) return 20;
    if (st.NestedIfs == 0) st.ConditionStack[st.ConditionSP].active ^= 1;
    return 0;
}

int Endif(Assembler& a, int) {
    StatementState& st = a.st;
    if (st.ConditionSP == 0) return 20;
    if (st.NestedIfs != 0) --st.NestedIfs;
    else --st.ConditionSP;
    return 0;
}

}  // namespace velk::i80
