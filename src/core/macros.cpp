// Macros: reading a definition into a body with substitution marks, pushing
// an expansion onto the file stack, and delivering its lines with the
// arguments and the expansion number filled in.
#include "core/macros.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/assembler.h"
#include "core/error_numbers.h"
#include "core/text_case.h"
#include "i80/target.h"

namespace velk {

namespace {

constexpr size_t kMaxParameters = 9;
constexpr size_t kMaxLocals = 20;
constexpr size_t kBodySize = 5000;
constexpr size_t kLineReserve = 256;  // room a body line must find in the body area
constexpr char kSeparator = 0x1F;     // between the arguments of an invocation
constexpr int kEndOfDefinition = -1;

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Reads "name, name, ..." with the scanner in raw mode up to the line end; a
// comma after the last name is allowed. 0, or 1 for a malformed list, or 10
// when `names` would grow beyond `limit`.
int ReadNameList(Assembler& a, std::vector<std::string>& names, size_t limit) {
    bool afterName = false;
    for (;;) {
        const i80::Word word = i80::ReadWord(a);
        if (word == i80::Word::LineEnd) return 0;
        if (word == i80::Word::Name) {
            if (afterName) return kSyntax;
            if (names.size() >= limit) return kNoMemory;
            names.emplace_back(i80::WordText(a));
            afterName = true;
        } else if (word == i80::Word::Comma && afterName) {
            afterName = false;
        } else {
            return kSyntax;
        }
    }
}

// Turns the lines of a definition into the body text.
struct MacroBuilder {
    Assembler& a;
    std::vector<std::string> params;
    std::vector<std::string> locals;
    std::string body;

    bool Same(const char* word, const std::string& name) const {
        return CompareFunction(a.opt.ignoreCase, word, name.c_str()) == 0;
    }
    int ParamNumber(const char* word) const {
        for (size_t i = 0; i < params.size(); ++i)
            if (Same(word, params[i])) return static_cast<int>(i) + 1;
        return 0;
    }
    bool IsLocal(const char* word) const {
        for (const std::string& name : locals)
            if (Same(word, name)) return true;
        return false;
    }

    // A local name gets the expansion-number mark; up to four of the spaces
    // after it make room for the number, but one space always stays.
    const char* MarkLocal(const char* p) {
        body += "\\?";
        size_t spaces = 0;
        while (p[spaces] == ' ') ++spaces;
        size_t drop = spaces == 0 ? 0 : spaces - 1;
        return p + (drop > 4 ? 4 : drop);
    }

    // Copies a double-quoted string unchanged (to the line end when it is
    // not closed).
    const char* CopyString(const char* p) {
        const char* close = std::strchr(p + 1, '"');
        size_t length = close ? static_cast<size_t>(close - p + 1) : std::strlen(p);
        body.append(p, length);
        return p + length;
    }

    // Walks the line in LineBuffer into the body. Returns 0, the end of the
    // definition, or an error number from a `local` line.
    int WalkLine() {
        const char* p = a.src.LineBuffer;
        size_t lineStart = body.size();
        bool firstWord = true;
        while (*p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"') {
                p = CopyString(p);
                continue;
            }
            if (!IsLetter(c)) {
                body += *p++;
                continue;
            }
            i80::ScanFrom(a, p);
            if (i80::ReadWord(a) != i80::Word::Name) {  // a register, condition or operator name
                body += *p++;
                continue;
            }
            const char* end = i80::ScanPosition(a);
            const char* word = i80::WordText(a);
            if (firstWord) {
                firstWord = false;
                if (Same(word, "endm")) {
                    body.resize(lineStart);
                    return kEndOfDefinition;
                }
                if (Same(word, "local")) {
                    body.resize(lineStart);
                    return ReadNameList(a, locals, kMaxLocals);
                }
            }
            if (int n = ParamNumber(word)) {
                body += '\\';
                body += static_cast<char>('0' + n);
                p = end;
                continue;
            }
            body.append(p, static_cast<size_t>(end - p));
            p = IsLocal(word) ? MarkLocal(end) : end;
        }
        return 0;
    }
};

// Stores the body as the macro's text (pass 1 only).
int DefineMacro(Assembler& a, const std::string& name, std::string& body) {
    if (a.Pass != 0) return 0;
    if (SetIdentifier(a, name, 0, Macro, 0) != 0) return kRedefinition;
    SymbolRecord* record = a.sym.Find(name);
    if (record == nullptr || record->kind != Macro) return kBadDefinition;
    a.sym.MacroText(*record) = std::move(body);
    return 0;
}

int ArgumentCount(std::string_view args) {
    if (args.empty()) return 0;
    int n = 1;
    for (char c : args)
        if (c == kSeparator) ++n;
    if (args.back() == kSeparator) --n;
    return n;
}

std::string_view Argument(std::string_view args, int k) {
    for (int i = 1; i < k; ++i) {
        size_t sep = args.find(kSeparator);
        if (sep == std::string_view::npos) return {};
        args.remove_prefix(sep + 1);
    }
    return args.substr(0, args.find(kSeparator));
}

// The expansion number in decimal with at least four digits (the mark `\?`),
// written at the end of `buffer`.
std::string_view ExpansionNumber(int32_t n, char (&buffer)[16]) {
    const bool negative = n < 0;
    uint32_t v = negative ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    char* end = buffer + sizeof buffer;
    char* p = end;
    int digits = 0;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
        ++digits;
    } while (v != 0 || digits < (negative ? 3 : 4));
    if (negative) *--p = '-';
    return std::string_view(p, static_cast<size_t>(end - p));
}

// Writes the text of the mark `\d` into the line at `len`. False when it does
// not fit in the rest of the line: the line ends before the mark, and the
// next line starts with it.
bool Substitute(const SourceEntry& e, char d, char* out, size_t& len) {
    char number[16];
    std::string_view text;
    if (d == '?') {
        text = ExpansionNumber(e.start, number);
    } else if (d == '0') {
        number[0] = static_cast<char>('0' + ArgumentCount(e.args));
        text = std::string_view(number, 1);
    } else {
        text = Argument(e.args, d - '0');
    }
    size_t room = static_cast<size_t>(kMaxLine) - len;
    if (text.size() > room) {
        if (len > 0) return false;
        text = text.substr(0, room);
    }
    for (char c : text) out[len++] = c;
    return true;
}

bool IsMark(char d) { return (d >= '0' && d <= '9') || d == '?'; }

// The line just read was the last line of an included file and had no line
// feed: the source of the definition ends with it. (The main file's end is
// seen by the next ReadLine.)
bool IncludeEndsWithThisLine(const Assembler& a) {
    const SourceStack& s = a.src;
    if (s.FSP <= 0) return false;
    const SourceEntry& e = s.FileStack[s.FSP];
    return !e.IsMacro() && e.finished;
}

}  // namespace

int BuildMacro(Assembler& a, int) {
    std::string name = std::move(a.st.Label);
    a.st.Label.clear();
    MacroBuilder builder{a, {}, {}, {}};
    if (int err = ReadNameList(a, builder.params, kMaxParameters)) return err;
    PrintLine(a);
    builder.body.reserve(kBodySize);
    // A header on the last, unterminated line of an included file: the body
    // follows in the source below.
    if (IncludeEndsWithThisLine(a)) PopEntry(a);
    const int depth = a.src.FSP;
    bool closed = false;
    while (ReadLine(a) == 0 && a.src.FSP == depth) {
        if (builder.body.size() + kLineReserve > kBodySize) return kNoMemory;
        int status = builder.WalkLine();
        if (status == kEndOfDefinition) {
            closed = true;
            break;
        }
        if (status != 0) return status;
        PrintLine(a);
        if (IncludeEndsWithThisLine(a)) {
            // The file is done: it leaves the stack now, as one whose last
            // line ends with a line feed does.
            PopEntry(a);
            break;
        }
    }
    // The pass was cut short inside the definition: that has been reported.
    if (a.src.cutShort) return 0;
    PrintLine(a);
    i80::DiscardLine(a);
    if (int err = DefineMacro(a, name, builder.body)) return err;
    return closed ? 0 : kBadDefinition;
}

int PushMacro(Assembler& a, const std::string& name, const std::string* body, const std::string& args) {
    SourceStack& s = a.src;
    if (s.FSP >= kFileStackSize - 1) {
        NestingLimit(a);
        return 1;
    }
    int top = s.FSP < 0 ? 0 : s.FSP + 1;
    SourceEntry& e = s.FileStack[top];
    e.name.assign(name);
    e.data.reset();
    e.next = 0;
    e.body = body;
    e.args.assign(args);
    e.start = s.macroID++;
    e.line = 0;
    e.fileNumber = -1;
    e.ifLevel = a.cond.ConditionSP;
    s.FSP = top;
    return 0;
}

int PopMacro(Assembler& a, int) {
    SourceStack& s = a.src;
    if (s.FSP < 0 || !s.FileStack[s.FSP].IsMacro()) return kOutsideMacro;
    PopEntry(a);
    return 0;
}

int Return(Assembler&, int value) { return value; }

std::string CollectArguments(const char* p) {
    std::string out;
    while (*p == ' ' || *p == '\t') ++p;
    int depth = 0;
    char quote = 0;
    for (; *p != '\0' && *p != '\n' && *p != ';'; ++p) {
        char c = *p;
        if (c == '\r' || c == kSeparator) continue;
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth > 0) --depth;
        } else if (c == ',' && depth == 0) {
            c = kSeparator;
        }
        out += c;
    }
    return out;
}

int ReadMacroLine(Assembler& a) {
    SourceStack& s = a.src;
    if (s.FSP < 0 || !s.FileStack[s.FSP].IsMacro()) return 1;
    SourceEntry& e = s.FileStack[s.FSP];
    std::string_view text = e.body ? std::string_view(*e.body) : std::string_view();
    char* out = s.LineBuffer;
    size_t len = 0;
    // The body may have been redefined meanwhile; never read past its end.
    size_t i = e.next < text.size() ? e.next : text.size();
    bool finished = false, complete = false;
    while (len < static_cast<size_t>(kMaxLine)) {
        char c = i < text.size() ? text[i] : '\0';
        if (c == '\0') {
            finished = true;
            break;
        }
        if (c == '\n') {
            ++i;
            if (e.cutPending) e.cutPending = false;
            else ++e.line;
            complete = true;
            break;
        }
        if (c == '\\' && i + 1 < text.size() && IsMark(text[i + 1])) {
            if (!Substitute(e, text[i + 1], out, len)) break;
            i += 2;
            continue;
        }
        ++i;
        if (static_cast<unsigned char>(c) < 32 && c != '\t') continue;
        out[len++] = c;
    }
    if (!complete && !finished && !e.cutPending) {
        // A body line cut at the line length: both pieces carry its number.
        ++e.line;
        e.cutPending = true;
    }
    out[len] = '\n';
    out[len + 1] = '\0';
    e.next = i;
    if (finished) PopEntry(a);
    if (a.opt.Listing > 0) s.NeedListing = 1;
    return 0;
}

}  // namespace velk
