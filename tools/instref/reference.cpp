#include "reference.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "core/error_numbers.h"
#include "i80/grammar.h"
#include "i80/keywords.h"
#include "i80/tokens.h"

namespace velk::instref {

namespace {

// ---------------------------------------------------------------------------
// What is tried.

// In an operand pattern, the places where a value goes.
constexpr char kValueMark = '@';
constexpr char kDisplacementMark = '#';

struct ValueKind {
    const char* symbol;   // as the reference writes the operand
    int32_t primary;      // the value tried
    int32_t alternative;  // a second value: the bytes that change with it are the operand's
    bool relative;        // written $+value: a jump target near the statement
};

// Where an operand takes a value, these are tried in this order; the kind
// that most levels accept names the operand.
constexpr ValueKind kValueKinds[] = {
    {"nn", 0x1234, 0x5678, false},  // a 16-bit value or address
    {"e", 7, 9, true},              // a relative target: $+7 lies 5 past the next statement
    {"n", 0x12, 0x34, false},       // an 8-bit value
    {"b", 5, 6, false},             // a bit number
};
constexpr size_t kWord = 0;
constexpr size_t kRelative = 1;
constexpr ValueKind kDisplacement{"d", 5, 6, false};

// Where every kind above is out of range, these values are tried one by one
// and each accepted one is a form of its own (restart addresses, interrupt
// modes).
constexpr int32_t kLiteralValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 24, 32, 40, 48, 56};

// Keywords that begin an expression: written as an operand they make a
// value, not a register.
constexpr std::string_view kExpressionKeywords[] = {"hi", "lo"};

// Other spellings of registers and conditions. They are tried after the
// usual names, so that the tables show ld a,ixh and jp po,nn with ld a,xh and
// jp nv,nn as other ways to write them.
constexpr std::string_view kOtherSpellings[] = {"xh", "xl", "yh", "yl", "nv", "v", "ns", "s"};

// ---------------------------------------------------------------------------
// How the reference groups the mnemonics, in the order it shows them. A
// mnemonic not named here lands in a last family of its own.

constexpr const char* kLoadNames[] = {"ld", "push", "pop", "ex", "exx"};
constexpr const char* kBlockNames[] = {"ldi", "ldir", "ldd", "lddr", "cpi", "cpir", "cpd", "cpdr"};
constexpr const char* kArithmeticNames[] = {"add", "adc", "sub", "sbc", "and", "xor", "or",  "cp", "inc",
                                            "dec", "daa", "cpl", "neg", "ccf", "scf", "mlt", "tst"};
constexpr const char* kShiftNames[] = {"rlca", "rla", "rrca", "rra", "rlc", "rl",  "rrc", "rr",
                                       "sla",  "sra", "srl",  "rld", "rrd", "bit", "set", "res"};
constexpr const char* kJumpNames[] = {"jp", "jr", "djnz", "call", "rst", "ret", "reti", "retn"};
constexpr const char* kIoNames[] = {"in",   "out",  "in0",  "out0", "tstio", "tsti", "ini",   "inir", "ind",
                                    "indr", "outi", "otir", "outd", "otdr",  "otim", "otimr", "otdm", "otdmr"};
constexpr const char* kControlNames[] = {"nop", "halt", "di", "ei", "im", "rim", "sim", "slp"};

struct FamilyRow {
    const char* title;
    std::span<const char* const> names;
};

constexpr FamilyRow kFamilies[] = {
    {"Loads, exchanges and the stack", kLoadNames}, {"Block transfer and search", kBlockNames},
    {"Arithmetic and logic", kArithmeticNames},     {"Rotates, shifts and bits", kShiftNames},
    {"Jumps, calls and returns", kJumpNames},       {"Input and output", kIoNames},
    {"Processor control", kControlNames},
};
constexpr const char* kOtherFamily = "Other instructions";

// Jumps and calls as the optimiser may change them.
struct OptimisedRow {
    const char* mnemonic;
    const char* operands;  // one pattern with a value mark
    size_t kind;           // index into kValueKinds, or kLiteral
    int32_t literal;
    const char* target;
};
constexpr size_t kLiteral = ~size_t{0};

constexpr OptimisedRow kOptimisedRows[] = {
    {"jp", "@", kRelative, 0, "within reach"},
    {"jp", "nz,@", kRelative, 0, "within reach"},
    {"jp", "pe,@", kRelative, 0, "within reach, a condition jr lacks"},
    {"jr", "@", kRelative, 0, "within reach"},
    {"jr", "nz,@", kRelative, 0, "within reach"},
    {"jr", "pe,@", kRelative, 0, "within reach, a condition jr lacks"},
    {"jr", "@", kWord, 0, "out of reach"},
    {"djnz", "@", kRelative, 0, "within reach"},
    {"djnz", "@", kWord, 0, "out of reach"},
    {"call", "@", kLiteral, 0x38, "a restart address"},
    {"call", "@", kWord, 0, "any other address"},
};

// ---------------------------------------------------------------------------
// Running tasks on several threads; the first failure is rethrown.

void ParallelFor(size_t count, unsigned jobs, const std::function<void(size_t)>& task) {
    jobs = std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(std::max<size_t>(count, 1))));
    std::atomic<size_t> next{0};
    std::vector<std::exception_ptr> failures(jobs);
    auto worker = [&](unsigned w) {
        try {
            for (size_t i = next++; i < count; i = next++) task(i);
        } catch (...) {
            failures[w] = std::current_exception();
            next = count;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned w = 1; w < jobs; ++w) threads.emplace_back(worker, w);
    worker(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& f : failures) {
        if (f) std::rethrow_exception(f);
    }
}

// ---------------------------------------------------------------------------
// Mnemonics from the keyword table.

// Rows with a cycle count are machine instructions. set's row carries none
// because the keyword also assigns values; its bit form is an instruction.
bool IsInstruction(const i80::KeywordRow& row) { return row.cyclesZ80 != 0 || row.classToken == i80::T_set; }

bool SameInstruction(const i80::KeywordRow& a, const i80::KeywordRow& b) {
    return a.classToken == b.classToken && a.handler == b.handler && a.value == b.value && a.cyclesZ80 == b.cyclesZ80 &&
           a.cycles8080 == b.cycles8080;
}

int FamilyOf(std::string_view name) {
    for (size_t f = 0; f < std::size(kFamilies); ++f) {
        for (const char* n : kFamilies[f].names) {
            if (name == n) return static_cast<int>(f);
        }
    }
    return -1;
}

struct Group {
    const i80::KeywordRow* row = nullptr;
    std::vector<std::string> names;  // the shown name first
};

// One group per instruction; rows that do the same under another name join
// the group of the name the families show.
std::vector<Group> InstructionGroups() {
    std::vector<Group> groups;
    for (int i = 0; i < i80::kNamedRows; ++i) {
        const i80::KeywordRow& row = i80::LookupTable[i];
        if (!IsInstruction(row)) continue;
        auto same =
            std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return SameInstruction(*g.row, row); });
        if (same == groups.end()) {
            groups.push_back({&row, {row.name}});
        } else if (FamilyOf(row.name) >= 0 && FamilyOf(same->names.front()) < 0) {
            same->names.insert(same->names.begin(), row.name);
        } else {
            same->names.push_back(row.name);
        }
    }
    return groups;
}

// ---------------------------------------------------------------------------
// Operand patterns: every register and condition keyword of the grammar,
// bare, as an indexed operand and in parentheses; af'; a value, bare and in
// parentheses. An indexed pattern comes before the parenthesised register,
// so that (ix) is seen as (ix+d) with d = 0.

struct Patterns {
    std::vector<std::string> registers;  // keywords, af'
    std::vector<std::string> values;
    std::vector<std::string> memory;  // in parentheses
};

bool IsOneOf(std::string_view word, std::span<const std::string_view> list) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// Keywords that are also statement names (db, ds, end, ...) are words of
// structure blocks, not operands.
bool IsRowName(std::string_view word) {
    for (int i = 0; i < i80::kNamedRows; ++i) {
        if (word == i80::LookupTable[i].name) return true;
    }
    return false;
}

Patterns OperandPatterns() {
    const LrTables& grammar = i80::kGrammar;
    std::vector<std::string> keywords, later;
    for (int t = i80::FirstKeyword; t <= i80::LastKeyword; ++t) {
        const std::string k = grammar.terminalNames[t];
        if (IsOneOf(k, kExpressionKeywords) || IsRowName(k)) continue;
        (IsOneOf(k, kOtherSpellings) ? later : keywords).push_back(k);
    }
    keywords.insert(keywords.end(), later.begin(), later.end());
    Patterns p;
    for (const std::string& k : keywords) {
        p.registers.push_back(k);
        p.memory.push_back("(" + k + "+" + kDisplacementMark + ")");
        p.memory.push_back("(" + k + ")");
    }
    const std::string prime = grammar.terminalNames[i80::T_afprime];  // "<af'>"
    p.registers.push_back(prime.substr(1, prime.size() - 2));
    p.values.push_back(std::string(1, kValueMark));
    p.memory.push_back(std::string("(") + kValueMark + ")");
    return p;
}

using Operands = std::vector<std::string>;

// No operand, one, two. A first operand is tried in memory first (the
// destination of a store: ld (hl),a, ex (sp),hl), a second one as a
// register first (the source: ld a,b before ld a,(hl)).
std::vector<Operands> Templates() {
    const Patterns p = OperandPatterns();
    std::vector<std::string> first = p.memory, second = p.registers;
    first.insert(first.end(), p.registers.begin(), p.registers.end());
    first.insert(first.end(), p.values.begin(), p.values.end());
    second.insert(second.end(), p.values.begin(), p.values.end());
    second.insert(second.end(), p.memory.begin(), p.memory.end());
    std::vector<Operands> templates{{}};
    for (const std::string& a : first) templates.push_back({a});
    for (const std::string& a : first) {
        for (const std::string& b : second) templates.push_back({a, b});
    }
    return templates;
}

// ---------------------------------------------------------------------------
// Trials: a template with a choice for each value it takes.

struct Choice {
    const ValueKind* kind = nullptr;  // null: the literal value
    int32_t literal = 0;
};

struct Trial {
    size_t templ = 0;
    std::vector<Choice> values;  // one per value mark, in order
};

struct Slot {
    const ValueKind* kind;  // null: a literal
    int32_t literal;
};

// The value and displacement places of a trial, in the order written.
std::vector<Slot> Slots(const Operands& operands, const Trial& trial) {
    std::vector<Slot> slots;
    size_t value = 0;
    for (const std::string& o : operands) {
        for (char c : o) {
            if (c == kDisplacementMark) slots.push_back({&kDisplacement, 0});
            if (c == kValueMark) {
                const Choice& choice = trial.values.at(value++);
                slots.push_back({choice.kind, choice.literal});
            }
        }
    }
    return slots;
}

size_t ValueMarks(const Operands& operands) {
    size_t n = 0;
    for (const std::string& o : operands) n += static_cast<size_t>(std::count(o.begin(), o.end(), kValueMark));
    return n;
}

size_t DisplacementMarks(const Operands& operands) {
    size_t n = 0;
    for (const std::string& o : operands) {
        n += static_cast<size_t>(std::count(o.begin(), o.end(), kDisplacementMark));
    }
    return n;
}

std::string Number(int32_t v) {
    if (v >= 0 && v < 10) return std::to_string(v);
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(v));
    return text;
}

// The statement with each place filled by `fill(slot number)`.
std::string Fill(const std::string& mnemonic, const Operands& operands,
                 const std::function<std::string(size_t)>& fill) {
    std::string line = mnemonic;
    size_t slot = 0;
    for (size_t i = 0; i < operands.size(); ++i) {
        line += i == 0 ? ' ' : ',';
        for (char c : operands[i]) {
            if (c == kValueMark || c == kDisplacementMark) {
                line += fill(slot++);
            } else {
                line += c;
            }
        }
    }
    return line;
}

std::string SlotText(const Slot& s, bool alternative) {
    if (s.kind == nullptr) return Number(s.literal);
    const int32_t v = alternative ? s.kind->alternative : s.kind->primary;
    return s.kind->relative ? "$+" + std::to_string(v) : Number(v);
}

// The statement as assembled: every place at its tried value, the one at
// `alternative` (if any) at its second value.
std::string Line(const std::string& mnemonic, const Operands& operands, const std::vector<Slot>& slots,
                 size_t alternative = ~size_t{0}) {
    return Fill(mnemonic, operands, [&](size_t i) { return SlotText(slots[i], i == alternative); });
}

// The statement as the reference writes it; a repeat count is written n.
std::string Shown(const std::string& mnemonic, const Operands& operands, const std::vector<Slot>& slots, bool count) {
    return Fill(mnemonic, operands, [&](size_t i) {
        if (slots[i].kind == nullptr) return Number(slots[i].literal);
        return std::string(count ? "n" : slots[i].kind->symbol);
    });
}

// ---------------------------------------------------------------------------
// Reading an operand's place off the bytes: the bytes that change when only
// that operand changes are its own.

std::string Hex(unsigned byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", byte & 0xFF);
    return text;
}

unsigned ByteAt(const std::string& bytes, size_t i) { return static_cast<unsigned char>(bytes[i]); }

std::string CyclesText(int cycles) { return cycles == 99 ? "[ ]" : std::to_string(cycles); }

// Names the bytes of one place, by comparing the statement at the place's
// two values (v0, v1). The statement stands at address 0. Returns why the
// bytes cannot be read as an operand of the slot's kind, or nothing.
std::string NameOperandBytes(const std::string& line, const std::string& b0, const std::string& b1, const Slot& slot,
                             std::vector<std::string>& tokens, std::vector<bool>& named) {
    const int32_t v0 = slot.kind->primary, v1 = slot.kind->alternative;
    for (size_t p = 0; p < b0.size(); ++p) {
        const unsigned x0 = ByteAt(b0, p), x1 = ByteAt(b1, p);
        if (x0 == x1) continue;
        if (named[p]) return "two operands share byte " + std::to_string(p) + " of '" + line + "'";
        named[p] = true;
        const auto low = [](int32_t v) { return static_cast<unsigned>(v) & 0xFF; };
        const auto high = [](int32_t v) { return (static_cast<unsigned>(v) >> 8) & 0xFF; };
        if (x0 == low(v0) && x1 == low(v1)) {
            const bool hasHigh =
                p + 1 < b0.size() && !named[p + 1] && ByteAt(b0, p + 1) == high(v0) && ByteAt(b1, p + 1) == high(v1);
            if (hasHigh) {
                tokens[p] = "lo";
                tokens[p + 1] = "hi";
                named[p + 1] = true;
                ++p;
            } else {
                if (slot.kind->relative) return "'" + line + "' takes a value, not a jump target";
                tokens[p] = slot.kind == &kValueKinds[kWord] ? "lo" : slot.kind->symbol;
            }
            continue;
        }
        // A relative target: the displacement from the next statement.
        if (slot.kind->relative && x0 == low(v0 - 2) && x1 == low(v1 - 2)) {
            tokens[p] = slot.kind->symbol;
            continue;
        }
        // A field of the opcode: the byte moves with the value.
        const int step = static_cast<int>(x1) - static_cast<int>(x0);
        const int delta = v1 - v0;
        if (step % delta == 0) {
            const int factor = step / delta;
            const int base = static_cast<int>(x0) - factor * v0;
            if (factor > 0 && base >= 0 && base <= 0xFF) {
                if (slot.kind->relative) return "'" + line + "' takes a value, not a jump target";
                tokens[p] = Hex(static_cast<unsigned>(base)) + "+" + (factor == 1 ? "" : std::to_string(factor)) +
                            slot.kind->symbol;
                continue;
            }
        }
        return "cannot tell what byte " + std::to_string(p) + " of '" + line + "' holds";
    }
    return {};
}

struct Measured {
    Encoding encoding;
    bool count = false;  // the operand is a repeat count
};

struct Statement {
    const std::string& mnemonic;
    const Operands& operands;
    const std::vector<Slot>& slots;
};

// A statement whose only operand repeats it: its unit and the unit's cycles,
// read off two small counts.
Measured MeasureCount(const Statement& s, int level, Jumps jumps) {
    auto with = [&](int32_t count) {
        const Slot slot{nullptr, count};
        const std::string line = Line(s.mnemonic, s.operands, {slot});
        std::optional<Listed> listed = AssembleAlone(line, level, jumps);
        if (!listed) throw std::runtime_error("'" + line + "' is refused");
        return *listed;
    };
    const Listed two = with(2), three = with(3);
    const size_t unit = two.bytes.size() / 2;
    const std::string bytes = two.bytes.substr(0, unit);
    const int cycles = three.cycles - two.cycles;
    if (unit == 0 || two.bytes != bytes + bytes || three.bytes != bytes + bytes + bytes || two.cycles != 2 * cycles) {
        throw std::runtime_error("'" + s.mnemonic + "' changes its length with its operand but does not repeat");
    }
    Measured m;
    m.count = true;
    for (size_t i = 0; i < bytes.size(); ++i) m.encoding.bytes.push_back(Hex(ByteAt(bytes, i)));
    m.encoding.bytes.push_back("(n times)");
    m.encoding.cycles = std::to_string(cycles) + "·n";
    return m;
}

struct Outcome {
    std::optional<Measured> measured;  // the level accepts the statement and its operands were read
    std::string unfit;                 // why an accepted statement could not be read with these kinds
};

// The encoding at one level: none when the level refuses the statement, and
// none with a reason when the operands are not of the kinds tried (a second
// value is refused, a relative target is a plain value, ...).
Outcome Measure(const Statement& s, int level, Jumps jumps) {
    const std::string line = Line(s.mnemonic, s.operands, s.slots);
    const std::optional<Listed> primary = AssembleAlone(line, level, jumps);
    if (!primary) return {};
    std::vector<Listed> alternatives;
    for (size_t i = 0; i < s.slots.size(); ++i) {
        if (s.slots[i].kind == nullptr) continue;
        const std::string other = Line(s.mnemonic, s.operands, s.slots, i);
        std::optional<Listed> listed = AssembleAlone(other, level, jumps);
        if (!listed) return {std::nullopt, "'" + line + "' is accepted but '" + other + "' is not"};
        if (listed->bytes.size() != primary->bytes.size()) {
            if (s.slots.size() != 1) return {std::nullopt, "'" + line + "' changes its length with an operand"};
            return {MeasureCount(s, level, jumps), {}};
        }
        if (listed->cycles != primary->cycles) {
            return {std::nullopt, "'" + line + "' changes its cycle count with an operand"};
        }
        alternatives.push_back(*listed);
    }
    Measured m;
    std::vector<bool> named(primary->bytes.size(), false);
    m.encoding.bytes.resize(primary->bytes.size());
    for (size_t i = 0; i < primary->bytes.size(); ++i) m.encoding.bytes[i] = Hex(ByteAt(primary->bytes, i));
    size_t alternative = 0;
    for (const Slot& slot : s.slots) {
        if (slot.kind == nullptr) continue;
        std::string unfit =
            NameOperandBytes(line, primary->bytes, alternatives[alternative++].bytes, slot, m.encoding.bytes, named);
        if (!unfit.empty()) return {std::nullopt, unfit};
    }
    m.encoding.cycles = CyclesText(primary->cycles);
    return {m, {}};
}

// ---------------------------------------------------------------------------
// Trying every template for one mnemonic.

using FirstPass = std::array<int, kLevelCount>;  // error number at each level, 0 none

// Memory already used and memory bounds are errors that a statement can take
// from the statements before it in a batch: such a statement is tried alone.
bool MayPass(int error) { return error == 0 || error == kOverwriting || error == kOutside; }
bool MayPassSomewhere(const FirstPass& f) { return std::any_of(f.begin(), f.end(), MayPass); }

// Every template with every combination of value kinds.
std::vector<Trial> AllTrials(const std::vector<Operands>& templates) {
    std::vector<Trial> trials;
    for (size_t t = 0; t < templates.size(); ++t) {
        const size_t marks = ValueMarks(templates[t]);
        size_t combinations = 1;
        for (size_t i = 0; i < marks; ++i) combinations *= std::size(kValueKinds);
        for (size_t c = 0; c < combinations; ++c) {
            std::vector<Choice> values(marks);
            size_t rest = c;
            for (size_t i = marks; i-- > 0;) {
                values[i].kind = &kValueKinds[rest % std::size(kValueKinds)];
                rest /= std::size(kValueKinds);
            }
            trials.push_back({t, std::move(values)});
        }
    }
    return trials;
}

// A trial measured at every level.
struct Measurement {
    Trial trial;
    bool literal = false;
    FirstPass firstPass{};
    std::array<std::optional<Encoding>, kLevelCount> levels;
    bool count = false;
    std::string unfit;  // the first reason an accepted statement could not be read
    size_t Accepted() const {
        return static_cast<size_t>(std::count_if(levels.begin(), levels.end(), [](auto& e) { return e.has_value(); }));
    }
};

// The trials that pass 1 may accept somewhere; then, for templates that take
// one value and no displacement and were refused at every level only because
// each kind was out of range, the values of kLiteralValues one by one.
std::vector<Measurement> Candidates(const std::vector<Operands>& templates, const std::vector<Trial>& trials,
                                    const std::vector<FirstPass>& firstPass) {
    std::vector<Measurement> candidates;
    size_t i = 0;
    while (i < trials.size()) {
        const size_t t = trials[i].templ;
        bool passes = false, outOfRange = false;
        for (; i < trials.size() && trials[i].templ == t; ++i) {
            if (MayPassSomewhere(firstPass[i])) candidates.push_back({trials[i], false, firstPass[i], {}, false, {}});
            for (int e : firstPass[i]) {
                passes = passes || MayPass(e);
                outOfRange = outOfRange || e == kValueRange;
            }
        }
        if (passes || !outOfRange || ValueMarks(templates[t]) != 1 || DisplacementMarks(templates[t]) != 0) continue;
        for (int32_t v : kLiteralValues)
            candidates.push_back({Trial{t, {Choice{nullptr, v}}}, true, {}, {}, false, {}});
    }
    return candidates;
}

void MeasureAtEveryLevel(const std::string& mnemonic, const std::vector<Operands>& templates, Measurement& m,
                         Jumps jumps) {
    const Operands& operands = templates[m.trial.templ];
    const std::vector<Slot> slots = Slots(operands, m.trial);
    const Statement s{mnemonic, operands, slots};
    for (int level = 0; level < kLevelCount; ++level) {
        if (!m.literal && !MayPass(m.firstPass[level])) continue;
        Outcome outcome = Measure(s, level, jumps);
        if (m.unfit.empty()) m.unfit = outcome.unfit;
        if (!outcome.measured) continue;
        m.levels[level] = std::move(outcome.measured->encoding);
        m.count = m.count || outcome.measured->count;
    }
}

// A form found, with the operands it was made from.
struct Found {
    Form form;
    Operands operands;
};

// Of each template's trials the one most levels accept (the earliest among
// equals) becomes its form; each accepted literal is a form of its own. A
// template that the assembler accepts but whose operands no kind explains
// stops the run: the reference would miss a form.
std::vector<Found> ChooseForms(const std::string& mnemonic, const std::vector<Operands>& templates,
                               const std::vector<Measurement>& measured) {
    std::vector<Found> found;
    auto add = [&](const Measurement& m) {
        const Operands& operands = templates[m.trial.templ];
        Found f;
        f.form.text = Shown(mnemonic, operands, Slots(operands, m.trial), m.count);
        f.form.levels = m.levels;
        f.operands = operands;
        found.push_back(std::move(f));
    };
    size_t i = 0;
    while (i < measured.size()) {
        const size_t t = measured[i].trial.templ;
        const Measurement* best = nullptr;
        const std::string* unfit = nullptr;
        bool any = false;
        for (; i < measured.size() && measured[i].trial.templ == t; ++i) {
            const Measurement& m = measured[i];
            if (!m.unfit.empty() && unfit == nullptr) unfit = &m.unfit;
            if (m.literal) {
                if (m.Accepted() > 0) add(m);
                any = any || m.Accepted() > 0;
            } else if (m.Accepted() > (best ? best->Accepted() : 0)) {
                best = &m;
            }
        }
        if (best) add(*best);
        if (!best && !any && unfit) throw std::runtime_error(*unfit);
    }
    return found;
}

// ---------------------------------------------------------------------------
// Folding spellings and lists.

// `later` gives the same result as `earlier` at every level; a displacement
// written out as 0 ((ix) for (ix+d)) counts as the same.
bool SameEverywhere(const Form& later, const Form& earlier) {
    for (int level = 0; level < kLevelCount; ++level) {
        const auto &x = later.levels[level], &y = earlier.levels[level];
        if (x.has_value() != y.has_value()) return false;
        if (!x) continue;
        if (x->cycles != y->cycles || x->bytes.size() != y->bytes.size()) return false;
        for (size_t i = 0; i < x->bytes.size(); ++i) {
            if (x->bytes[i] != y->bytes[i] && !(y->bytes[i] == "d" && x->bytes[i] == "00")) return false;
        }
    }
    return true;
}

std::optional<int> CycleNumber(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoi(text);
}

enum class ListOrder { Either, AsWritten, Reversed };

// `list` (two operands) is the single forms of its operands one after the
// other at every level: in the order written, reversed, or either (both
// operands the same).
std::optional<ListOrder> IsList(const Form& list, const Form& first, const Form& second) {
    auto joined = [](const Encoding& x, const Encoding& y) {
        std::vector<std::string> bytes = x.bytes;
        bytes.insert(bytes.end(), y.bytes.begin(), y.bytes.end());
        return bytes;
    };
    bool asWritten = true, reversed = true;
    for (int level = 0; level < kLevelCount; ++level) {
        const auto &l = list.levels[level], &a = first.levels[level], &b = second.levels[level];
        if (l.has_value() != (a.has_value() && b.has_value())) return std::nullopt;
        if (!l) continue;
        const auto cl = CycleNumber(l->cycles), ca = CycleNumber(a->cycles), cb = CycleNumber(b->cycles);
        if (!cl || !ca || !cb || *cl != *ca + *cb) return std::nullopt;
        asWritten = asWritten && l->bytes == joined(*a, *b);
        reversed = reversed && l->bytes == joined(*b, *a);
    }
    if (asWritten && reversed) return ListOrder::Either;
    if (asWritten) return ListOrder::AsWritten;
    if (reversed) return ListOrder::Reversed;
    return std::nullopt;
}

Mnemonic Fold(const Group& group, std::vector<Found> found) {
    Mnemonic m;
    m.name = group.names.front();
    m.synonyms.assign(group.names.begin() + 1, group.names.end());
    std::vector<Found> kept;
    for (Found& f : found) {
        auto single = [&](const std::string& operand) -> const Found* {
            for (const Found& k : kept) {
                if (k.operands.size() == 1 && k.operands[0] == operand) return &k;
            }
            return nullptr;
        };
        if (f.operands.size() == 2) {
            const Found* a = single(f.operands[0]);
            const Found* b = single(f.operands[1]);
            if (a && b) {
                if (std::optional<ListOrder> order = IsList(f.form, a->form, b->form)) {
                    if (m.listExample.empty() && *order != ListOrder::Either) {
                        m.listExample = f.form.text;
                        m.listReversed = *order == ListOrder::Reversed;
                    }
                    continue;
                }
            }
        }
        auto same =
            std::find_if(kept.begin(), kept.end(), [&](const Found& k) { return SameEverywhere(f.form, k.form); });
        if (same != kept.end()) {
            same->form.aliases.push_back(f.form.text);
        } else {
            kept.push_back(std::move(f));
        }
    }
    for (Found& k : kept) m.forms.push_back(std::move(k.form));
    if (m.forms.empty()) throw std::runtime_error("no level accepts any form of '" + m.name + "'");
    return m;
}

// ---------------------------------------------------------------------------

std::vector<Family> IntoFamilies(std::vector<Mnemonic> mnemonics) {
    std::vector<Family> families;
    for (const FamilyRow& row : kFamilies) {
        Family f{row.title, {}};
        for (const char* name : row.names) {
            for (Mnemonic& m : mnemonics) {
                if (m.name == name) f.mnemonics.push_back(std::move(m));
            }
        }
        if (!f.mnemonics.empty()) families.push_back(std::move(f));
    }
    Family other{kOtherFamily, {}};
    for (Mnemonic& m : mnemonics) {
        if (!m.name.empty() && FamilyOf(m.name) < 0) other.mnemonics.push_back(std::move(m));
    }
    if (!other.mnemonics.empty()) families.push_back(std::move(other));
    return families;
}

std::vector<OptimisedCase> OptimisedCases(unsigned jobs) {
    std::vector<OptimisedCase> cases(std::size(kOptimisedRows));
    ParallelFor(cases.size(), jobs, [&](size_t i) {
        const OptimisedRow& row = kOptimisedRows[i];
        const Operands operands = {row.operands};
        const Slot slot = row.kind == kLiteral ? Slot{nullptr, row.literal} : Slot{&kValueKinds[row.kind], 0};
        const std::vector<Slot> slots{slot};
        const Statement s{row.mnemonic, operands, slots};
        cases[i].target = row.target;
        cases[i].form.text = Shown(row.mnemonic, operands, slots, false);
        for (int level = 0; level < kLevelCount; ++level) {
            Outcome outcome = Measure(s, level, Jumps::Optimised);
            if (!outcome.unfit.empty()) throw std::runtime_error(outcome.unfit);
            if (outcome.measured) cases[i].form.levels[level] = outcome.measured->encoding;
        }
    });
    return cases;
}

}  // namespace

Reference BuildReference(unsigned jobs) {
    const std::vector<Group> groups = InstructionGroups();
    const std::vector<Operands> templates = Templates();
    const std::vector<Trial> trials = AllTrials(templates);

    // Pass 1 over every trial of a mnemonic, in one batch per level, sorts
    // out the few that may be accepted.
    std::vector<std::vector<FirstPass>> firstPass(groups.size(), std::vector<FirstPass>(trials.size()));
    ParallelFor(groups.size() * kLevelCount, jobs, [&](size_t task) {
        const size_t g = task / kLevelCount;
        const int level = static_cast<int>(task % kLevelCount);
        std::vector<std::string> lines;
        lines.reserve(trials.size());
        for (const Trial& t : trials) {
            const Operands& operands = templates[t.templ];
            lines.push_back(Line(groups[g].names.front(), operands, Slots(operands, t)));
        }
        const std::vector<int> errors = FirstPassErrors(lines, level, Jumps::AsWritten);
        for (size_t i = 0; i < errors.size(); ++i) firstPass[g][i][level] = errors[i];
    });

    // Each of those alone, at its values and at second values.
    std::vector<Mnemonic> mnemonics(groups.size());
    ParallelFor(groups.size(), jobs, [&](size_t g) {
        const std::string& name = groups[g].names.front();
        std::vector<Measurement> candidates = Candidates(templates, trials, firstPass[g]);
        for (Measurement& m : candidates) MeasureAtEveryLevel(name, templates, m, Jumps::AsWritten);
        mnemonics[g] = Fold(groups[g], ChooseForms(name, templates, candidates));
    });

    Reference reference;
    reference.families = IntoFamilies(std::move(mnemonics));
    reference.optimised = OptimisedCases(jobs);
    return reference;
}

}  // namespace velk::instref
