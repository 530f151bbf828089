#include "i80/statements.h"

#include <cstring>

#include "core/assembler.h"
#include "core/directives.h"
#include "core/error_numbers.h"
#include "core/macros.h"
#include "core/memory_image.h"
#include "i80/cpu.h"
#include "i80/encoders.h"
#include "i80/keywords.h"
#include "i80/line_replay.h"
#include "i80/quick_expression.h"
#include "i80/target_state.h"
#include "i80/tokens.h"

namespace velk::i80 {

namespace {

bool IsLineEnd(int t) { return t == T_newline || t == T_newline2; }

// The line end has been seen once: the next scanner call reads a new line
// instead of repeating it.
void FinishLine(Assembler& a) {
    if (Target(a).scan.StateMachine == 1) Target(a).scan.StateMachine = 0;
}

void ResetStatement(Assembler& a) {
    a.vs.Clear();
    a.mem.Overwrite = 0;
    Target(a).scan.Feed = 0;
    Target(a).scan.overflowReported = 0;
    a.st.HasLabel = 0;
    a.mem.ByteCount = 0;
    a.st.Cycles = 0;
    a.st.symType = a.mem.CurrSegment * 16;
    a.st.Label.clear();
    a.sym.specialIfMode = false;
    a.reads.Clear();
    a.st.warns = false;
    Target(a).parse.replay.kept = LineReplay::Kept::Nothing;
    a.st.errorsAtStart = a.diag.NumErrors;
}

bool IsEquate(const KeywordRow* row) { return row->handler == Equate && row->classToken == T_expression; }

// Instructions, data lists and reserved space, whose only effect is the
// bytes they place (set is an instruction only where it places bytes: else
// it assigns a value).
bool PlacesBytesOnly(const KeywordRow* row) {
    return row->cyclesZ80 != 0 || row->handler == ByteList || row->handler == WordList || row->handler == DefSpace ||
           row->handler == Set;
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
    LeaveAtLineEnd(a);
    a.sym.specialIfMode = false;
    int rc = 0;
    for (uint32_t i = 0; i < e.count; ++i) rc = EmitB(a, e.bytes[i]);
    a.st.Cycles = e.cycles;
    a.vs.Marker = e.markerLeft;
    if (e.setsCondition) Target(a).parse.ConditionCode = e.conditionLeft;
    return rc;
}

// Pass 1, with no listing or observer: instructions with register operands
// alone take the results of earlier ones of the same text.
bool TakesRegisterLines(const Assembler& a) {
    return a.Pass == 0 && a.opt.Listing <= 0 && !a.observer && a.src.lineKey && a.opt.fastPaths.On(FastPath::Registers);
}

// After the parse: whether the operands on the value stack are registers
// alone, read from no symbol, number or string.
bool OperandsAreRegisters(Assembler& a) {
    if (!a.reads.Pure()) return false;
    for (int i = 0; i <= a.vs.DSP; ++i)
        if (a.vs.At(i).kind != KRegister) return false;
    return true;
}

// Carries out a row's handler. A debug build lets it read the operand
// marker and the condition code only where its row says that it does.
int RunHandler(Assembler& a, const KeywordRow* row) {
#ifndef NDEBUG
    a.vs.markerReadable = (row->reads & ReadsMarker) != 0;
    Target(a).parse.conditionReadable = (row->reads & ReadsCondition) != 0;
    const int rc = row->handler(a, row->value);
    a.vs.markerReadable = Target(a).parse.conditionReadable = true;
    return rc;
#else
    return row->handler(a, row->value);
#endif
}

// What a statement found before its parse and its handler, so that its
// result can be kept for the statements of the same text.
class RegisterShapeWatch {
public:
    explicit RegisterShapeWatch(const Assembler& a)
        : marker_(a.vs.Marker), condition_(Target(a).parse.ConditionCode), marks_(a.vs.marks),
          conditions_(Target(a).parse.conditionsTaken) {}
    // The handler is done, with result 0: keeps its bytes and what it left,
    // when the statement made no report, placed its bytes in the image (not
    // in the uninitialised segment) and its values fit an entry.
    void Keep(Assembler& a, const KeywordRow* row, const RegisterLines::Key& key) const {
        StatementState& st = a.st;
        const MemoryImage& m = a.mem;
        ParseState& parse = Target(a).parse;
        if (a.diag.NumErrors != st.errorsAtStart || st.warns || m.Overwrite != 0 || m.CurrSegment == 2) return;
        if (m.ByteCount <= 0 || m.ByteCount > static_cast<int32_t>(RegisterLines::kMostBytes)) return;
        if (!Small(marker_) || !Small(condition_) || !Small(a.vs.Marker) || !Small(parse.ConditionCode)) return;
        RegisterLines::Entry e{};
        e.needsMarker = (row->reads & ReadsMarker) && a.vs.marks == marks_;
        e.needsCondition = (row->reads & ReadsCondition) && parse.conditionsTaken == conditions_;
        e.setsCondition = parse.conditionsTaken != conditions_ || parse.ConditionCode != condition_;
        e.markerFound = static_cast<int8_t>(marker_);
        e.conditionFound = static_cast<int8_t>(condition_);
        e.markerLeft = static_cast<int8_t>(a.vs.Marker);
        e.conditionLeft = static_cast<int8_t>(parse.ConditionCode);
        e.cycles = static_cast<int16_t>(st.Cycles);
        e.count = static_cast<uint8_t>(m.ByteCount);
        for (int i = 0; i < m.ByteCount; ++i) e.bytes[i] = PlacedByte(m, m.LocationCounter + i);
        parse.registerLines.Add(key, e);
    }

private:
    static bool Small(int32_t v) { return v >= -128 && v <= 127; }
    int32_t marker_;
    int32_t condition_;
    uint32_t marks_;
    uint32_t conditions_;
};

// Reads a statement's operands: the parse, or for an equate the value pass
// 1 kept or the quick reader's; false when the parse failed (reported).
bool ReadOperands(Assembler& a, const KeywordRow* row, bool equate) {
    const bool replay = Target(a).parse.replay.active;
    if (equate && replay && a.Pass == 1 && RecallEquate(a)) return true;
    const bool quick = equate && a.opt.fastPaths.On(FastPath::Quick) && QuickExpression(a);
    if (!quick && row->classToken != 0 && Parser(a) != 0) return false;
    if (equate && replay && a.Pass == 0) NoteEquate(a, row->value == 0);
    return true;
}

// The row's label rule: 0, or the error of a label where none is allowed,
// or of none where one must be.
int LabelRuleError(const KeywordRow* row, const StatementState& st) {
    if (row->labelRule == 0 && !st.Label.empty()) return kNoLabelAllowed;
    if (row->labelRule == 2 && st.Label.empty()) return kLabelMissing;
    return 0;
}

// Runs the statement's operands and handler: the result of an earlier
// instruction of the same register-only text, or the operands read and the
// handler run (whose result is kept where it may serve later statements).
// The handler's result, or kParseFailed when the parse failed (reported).
constexpr int kParseFailed = -1;
[[gnu::always_inline]] inline int CarryOut(Assembler& a, const KeywordRow* row, bool code, bool equate) {
    ParseState& parse = Target(a).parse;
    RegisterLines::Key shape{};
    // Alignment pads to where the line stands: its result is not the text's.
    const bool shaped = code && row->handler != DefSpace && TakesRegisterLines(a) &&
                        RegisterLines::KeyOf(row, Target(a).scan.input, a.opt.ExtInstr, a.opt.NoOpt, shape);
    const RegisterLines::Entry* known = shaped ? parse.registerLines.Find(shape, a.vs.Marker, parse.ConditionCode) : nullptr;
    if (known) return TakeRegisterLine(a, *known);
    const RegisterShapeWatch watch(a);
    if (!ReadOperands(a, row, equate)) {
        // A failed structure block ends structure mode, so that the
        // following lines are read as ordinary statements again.
        a.st.StructBusy = 0;
        a.sym.specialIfMode = false;
        return kParseFailed;
    }
    a.sym.specialIfMode = false;
    const bool registersOnly = shaped && OperandsAreRegisters(a);
    const int rc = RunHandler(a, row);
    if (registersOnly && rc == 0) watch.Keep(a, row, shape);
    return rc;
}

Next KeywordStatement(Assembler& a, const KeywordRow* row) {
    StatementState& st = a.st;
    if (!row) {
        Error(a, kInvalidMnemonic);
        return Next::Define;
    }
    if (const int error = LabelRuleError(row, st)) {
        Error(a, error);
        return Next::Record;
    }
    Target(a).scan.Feed = row->classToken;
    a.sym.specialIfMode = row->ifMode != 0;
    if (row->classToken == T_struct_class) st.StructBusy = 1;
    if (row->cyclesZ80 != 0) {
        st.symType += 5;
        if (a.mem.CurrSegment == 2) {
            Error(a, kBssData);
            return Next::Define;
        }
    }
    st.Cycles = a.opt.ExtInstr >= 2 ? row->cyclesZ80 : row->cycles8080;
    const bool equate = IsEquate(row) && !st.StructBusy;
    const bool code = !st.StructBusy && PlacesBytesOnly(row);
    const int rc = CarryOut(a, row, code, equate);
    if (rc == kParseFailed) return Next::Define;
    if (rc != 0) {
        if (a.mem.ByteCount == 0) st.Cycles = 0;
        if (rc != a.mem.Overwrite) Error(a, rc);
    }
    if (a.mem.Overwrite != 0) Error(a, a.mem.Overwrite);
    // A set instruction that places nothing assigned a value instead.
    else if (rc == 0 && code && a.Pass == 0 && Target(a).parse.replay.active && !(a.mem.ByteCount == 0 && row->handler == Set))
        NoteCode(a);
    // The parse has read the line end: the next token comes from the next
    // line, with no empty statement in between.
    FinishLine(a);
    return Next::Define;
}

// Reads the label or the mnemonic of a line and carries the statement out.
Next Statement(Assembler& a, int tok) {
    StatementState& st = a.st;
    ScannerState& scan = Target(a).scan;
    const KeywordRow* row = tok == T_identifier ? FindScannedKeyword(a) : nullptr;
    if (scan.LabelColumn && row && a.cond.Active()) {
        Error(a, kOpcodeAsLabel);
        return Next::Record;
    }
    if (!a.cond.Active() && (!row || row->ifMode == 0)) return SkipLine(a);
    if (tok != T_identifier) {
        Error(a, kExpectingLabel);
        return Next::Record;
    }
    if (scan.LabelColumn) {
        st.Label.assign(scan.Identifier, scan.IdentifierLength);
        st.LabelHash = scan.IdentifierHash;
        // A colon right after the label is taken here, as the scanner
        // would take it.
        const bool colonTaken = *scan.input == ':' && a.opt.fastPaths.On(FastPath::Colon);
        if (colonTaken) {
            scan.token = scan.input++;
            scan.lastToken = Colon;
        }
        int t = Scanner(a, 1);
        if (t == Colon && !colonTaken) t = Scanner(a, 1);
        if (t == T_end_of_input) return Next::End;
        if (IsLineEnd(t)) {
            FinishLine(a);
            return Next::Define;
        }
        if (t < 0) {
            Error(a, kInvalidFormat);
            return Next::Define;
        }
        if (t == AssignToken) return KeywordStatement(a, AssignmentRow());
        if (t == T_identifier) return KeywordStatement(a, FindScannedKeyword(a));
        Error(a, kInvalidMnemonic);
        return Next::Define;
    }
    // Most programs define no macro: then no statement needs the look-up.
    SymbolRecord* macro =
        a.sym.HasMacros()
            ? a.sym.Find(std::string_view(scan.Identifier, scan.IdentifierLength), scan.IdentifierHash)
            : nullptr;
    if (macro && macro->kind == velk::Macro) {
        if (a.observer) [[unlikely]]
            ObserveUse(a.observer, a, std::string_view(scan.token, scan.IdentifierLength));
        std::string name(macro->Name());
        std::string args = CollectArguments(scan.input);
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
    if (status == 4) Error(a, kRedefinition);
    else if (status == 18) Error(a, kPhase);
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
    Target(a).scan.StateMachine = 0;
    Target(a).parse.replay.active = a.opt.fastPaths.On(FastPath::Replay);
    const bool replay = a.Pass == 1 && Target(a).parse.replay.active;
    const bool passLines = !a.observer && a.opt.fastPaths.On(FastPath::Lines);
    const bool passKnown = replay && !a.dbg.debugFile;
    for (;;) {
        if (passLines && LineUsedUp(Target(a).scan)) {
            const char* key = NextFileLine(a.src);
            if (key && (passKnown || MayBeComment(key, FileEnd(a.src)))) PassFileLines(a, passKnown, key);
        }
        ResetStatement(a);
        if (replay && LineUsedUp(Target(a).scan) && ReadNextLine(a) && ReplayLine(a)) {
            if (a.observer) [[unlikely]] ObserveStart(a.observer, a);
            a.st.InMacroLine = 0;
            FinishStatement(a);
            continue;
        }
        int tok = Scanner(a, 1);
        if (a.observer) [[unlikely]] ObserveStart(a.observer, a);
        a.st.InMacroLine = a.src.FSP >= 0 && a.src.FileStack[a.src.FSP].IsMacro();
        if (tok == T_end_of_input) break;
        Next next = Next::Define;
        if (IsLineEnd(tok)) FinishLine(a);
        else next = Statement(a, tok);
        if (next == Next::End) break;
        if (next == Next::Define) DefineLabel(a);
        if (a.Pass == 0 && Target(a).parse.replay.active) NoteStatementDone(a);
        FinishStatement(a);
    }
    a.sym.specialIfMode = false;
    if (a.cond.ConditionSP != 0) Error(a, kIfWithoutEndif);
}

}  // namespace velk::i80
