#include "core/source_stack.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/assembler.h"
#include "core/error_numbers.h"
#include "core/macros.h"
#include "core/text_case.h"
#include "i80/target.h"

namespace velk {

namespace {

SourceEntry& Top(Assembler& a) { return a.src.FileStack[a.src.FSP]; }

void WriteNameRecord(Assembler& a, const std::string& name) {
    OutStream& f = *a.dbg.debugFile;
    size_t length = name.size() > 255 ? 255 : name.size();
    f.Put(static_cast<char>(length));
    f.Write(std::string_view(name.data(), length));
}

// Copies the run of printable characters (and tabs) from p[i] on into out[n]
// on, up to `limit` in the input: sixteen bytes at a time where the machine
// offers it, then eight while none of them is below 32, then byte by byte.
// Leaves i and n at the first byte not copied.
[[gnu::always_inline]] inline void CopyPrintableRun(const unsigned char* p, size_t& i, size_t limit, char* out,
                                                    size_t& n) {
#if defined(__SSE2__)
    // Sixteen bytes at a time up to the first control character other than
    // a tab (tabs are kept as they are).
    while (i + 16 <= limit) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v);
        const __m128i tab = _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'));
        const unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(tab, control)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), v);
        if (stop != 0) {
            const unsigned run = static_cast<unsigned>(__builtin_ctz(stop));
            i += run;
            n += run;
            return;
        }
        i += 16;
        n += 16;
    }
#endif
    while (i + 8 <= limit) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if ((w - 0x2020202020202020ull) & ~w & 0x8080808080808080ull) break;
        std::memcpy(out + n, &w, 8);
        i += 8;
        n += 8;
    }
    while (i < limit && (p[i] >= 32 || p[i] == '\t')) out[n++] = static_cast<char>(p[i++]);
}

// The file has ended with `copied` characters of a last line: a last line
// without a line feed is counted like any other.
void CountLastLine(SourceStack& s, SourceEntry& e, size_t copied) {
    if (copied > 0 || e.cutPending) {
        ++s.TotalCount;
        if (!e.cutPending) ++e.line;
        e.cutPending = false;
    }
}

// Copies the next line of the top file entry into LineBuffer. Returns true
// when a line was completed, false when the file has ended (the characters
// copied so far are terminated as a line all the same).
bool CopyFileLine(Assembler& a, SourceEntry& e, size_t& copied) {
    SourceStack& s = a.src;
    const SourceText& data = *e.data;
    const size_t size = data.size();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data());
    size_t i = e.next;
    char* out = s.LineBuffer;
    size_t n = 0;
    bool ended = false;
    for (;;) {
        // The common run of printable characters, then the byte that ends it.
        CopyPrintableRun(p, i, std::min(i + (kMaxLine - n), size), out, n);
        if (n == kMaxLine) {
            // The rest of the source line follows as a line of its own;
            // both pieces carry the number of the line they came from.
            if (!e.cutPending) {
                ++e.line;
                e.cutPending = true;
            }
            break;
        }
        if (i >= size || p[i] == 0x1A) {
            ended = true;
            break;
        }
        unsigned char c = p[i++];
        if (c == '\n') {
            ++s.TotalCount;
            if (e.cutPending) e.cutPending = false;
            else ++e.line;
            break;
        }
        if (c == '\t') out[n++] = '\t';  // other control characters are dropped
    }
    if (ended) {
        i = size;
        CountLastLine(s, e, n);
    }
    e.next = i;
    out[n] = '\n';
    out[n + 1] = '\0';
    copied = n;
    return !ended;
}

// Drops every entry above the main file after a failed push, so that a
// runaway chain costs one report per line of the main file. Conditional
// levels opened inside the abandoned entries are closed with them.
void AbandonChain(Assembler& a) {
    SourceStack& s = a.src;
    s.abandonChain = false;
    if (s.FSP <= 0) return;
    const int32_t level = s.FileStack[1].ifLevel;
    while (s.FSP > 0) PopEntry(a);
    if (a.cond.ConditionSP > level) a.cond.ConditionSP = level;
}

// Ends the pass here: the input ends, with every macro and file open.
int EndPass(Assembler& a) {
    SourceStack& s = a.src;
    while (s.FSP >= 0) PopEntry(a);
    s.FileCount = 0;
    s.cutShort = true;
    a.cond.ConditionSP = 0;
    a.cond.NestedIfs = 0;
    return -1;
}

// Ends the pass when it does more work than the run allows: one report on
// the line at hand ("Expansion limit reached: <limit> <what> in one pass"),
// then the input ends.
int CutPass(Assembler& a, uint64_t limit, const char* what) {
    i80::DiscardLine(a);
    if (CountError(a)) {
        const std::string text =
            Format("Expansion limit reached: %llu %s in one pass", static_cast<unsigned long long>(limit), what);
        a.diag.reporting = -1;
        Warning(a, text.c_str());
        NoteErrorLimit(a);
    }
    return EndPass(a);
}

// Macro expansions and included files have delivered more lines than the
// run allows.
int TooManyLines(Assembler& a) { return CutPass(a, a.opt.expansionLineLimit, "lines from macros and includes"); }

}  // namespace

void Progress(Assembler& a, const SourceEntry& e) {
    if (a.opt.Quiet || e.line <= 0) return;
    ShowProgress(a, static_cast<long>(e.line));
}

void ShowProgress(Assembler& a, long line) {
    if (line % 100 != 0 && !(a.opt.Verbose && line % 25 == 0)) return;
    if (a.opt.errorFormat != ErrorFormat::Velk && !a.console.ErrIsTerminal()) return;
    a.console.Err(Format("Reading line %5d\r", static_cast<int>(line)));
}

void NestingLimit(Assembler& a) {
    Error(a, kNesting);
    a.src.abandonChain = true;
}

int PushFile(Assembler& a, const std::string& name) {
    SourceStack& s = a.src;
    if (s.FSP >= kFileStackSize - 1) {
        NestingLimit(a);
        return 1;
    }
    if (s.FSP == -2) s.FSP = -1;
    std::shared_ptr<const SourceText>& data = s.contents[name];
    if (!data) {
        ReadStatus status = ReadSource(a.fs, name, data, a.opt.fastPaths.On(FastPath::Map));
        if (status != ReadStatus::Ok) {
            s.contents.erase(name);
            // A pipe or device that delivers more than a source can hold
            // ends the run as memory running out does.
            Error(a, status == ReadStatus::TooLarge ? kNoMemory : kNotFound);
            return 1;
        }
        NoteRead(a, name);
    }
    SourceEntry& e = s.FileStack[++s.FSP];
    e = SourceEntry{};
    // velk-dos shows names in lower case, whatever case the file was opened with.
    e.name = a.profile.lowerCaseNames ? AsciiLower(name) : name;
    e.data = data;
    if (a.opt.Verbose && !a.opt.Quiet) a.console.Err(Format("\rReading from file \"%s\"\n", e.name.c_str()));
    e.ifLevel = a.cond.ConditionSP;
    e.fileNumber = s.FileCount++;
    if (a.Pass == 0 && a.dbg.debugFile) WriteNameRecord(a, e.name);
    return 0;
}

void PopEntry(Assembler& a) {
    SourceStack& s = a.src;
    SourceEntry& e = s.FileStack[s.FSP];
    if (e.IsMacro() && a.cond.ConditionSP > e.ifLevel) a.cond.ConditionSP = e.ifLevel;
    int32_t keepLine = e.line;
    e = SourceEntry{};
    if (s.FSP == 0) e.line = keepLine;  // CurrentLine still names the main file's last line
    --s.FSP;
}

int ReadLine(Assembler& a) {
    SourceStack& s = a.src;
    if (s.abandonChain) AbandonChain(a);
    // Bounds that the statement just done may have crossed.
    if (s.FSP >= 0) {
        // The errors reported reached --limit-errors, which has said so.
        if (ErrorLimitReached(a)) return EndPass(a);
        if (a.mem.placed > a.opt.placedByteLimit) return CutPass(a, a.opt.placedByteLimit, "bytes placed");
        if (s.includes > a.opt.includeLimit) return CutPass(a, a.opt.includeLimit, "includes");
        if (s.expansionLines > a.opt.expansionLineLimit) return TooManyLines(a);
    }
    for (;;) {
        if (s.FSP < 0) return 1;
        if (Top(a).IsMacro()) {
            // The empty line that closes an expansion is not counted: each
            // expansion costs a counted line of the source that invoked it.
            const int depth = s.FSP;
            s.lineKey = nullptr;
            int rc = ReadMacroLine(a);
            if (rc == 0 && s.FSP == depth && ++s.expansionLines > a.opt.expansionLineLimit) return TooManyLines(a);
            if (rc == 0 && a.opt.Listing > 0) s.NeedListing = 1;
            return rc;
        }
        SourceEntry& e = Top(a);
        if (e.finished) {
            // The file's unterminated last line has been delivered: the
            // source below goes on with its next line.
            PopEntry(a);
            if (s.FSP < 0) {
                s.FileCount = 0;
                return -1;
            }
            continue;
        }
        size_t copied = 0;
        s.lineKey = e.data->data() + e.next;
        if (!CopyFileLine(a, e, copied)) {
            if (copied > 0) {
                // An unterminated last line is a line of its own file; the
                // file is popped by the next call.
                e.finished = true;
            } else {
                s.lineKey = nullptr;
                PopEntry(a);
                if (s.FSP < 0) {
                    s.FileCount = 0;
                    return -1;
                }
            }
        }
        if (s.FSP > 0 && ++s.expansionLines > a.opt.expansionLineLimit) return TooManyLines(a);
        if (a.opt.Listing > 0) s.NeedListing = 1;
        if (!Top(a).IsMacro()) Progress(a, Top(a));
        return 0;
    }
}

size_t PlainLineLength(const Assembler& a) {
    const SourceStack& s = a.src;
    if (s.FSP < 0 || !s.lineKey) return 0;
    const SourceEntry& e = s.FileStack[s.FSP];
    if (e.IsMacro() || e.finished || !e.data) return 0;
    const char* end = e.data->data() + e.next;
    if (end <= s.lineKey || end[-1] != '\n') return 0;
    return static_cast<size_t>(end - s.lineKey);
}

int CurrentLine(Assembler& a) { return a.src.FileStack[0].line; }

static int InnermostFileIndex(const SourceStack& s) {
    int i = s.FSP < 0 ? 0 : s.FSP;
    while (i > 0 && s.FileStack[i].IsMacro()) --i;
    return i;
}

int CurrentLine2(Assembler& a) { return a.src.FileStack[InnermostFileIndex(a.src)].line; }

int CurrentFile(Assembler& a) { return a.src.FileStack[InnermostFileIndex(a.src)].fileNumber; }

bool FileExists(Assembler& a, const std::string& name) {
    PathKind k = a.fs.Kind(name);
    return k != PathKind::Missing && k != PathKind::Directory;
}

}  // namespace velk
