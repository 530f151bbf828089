#include "core/listing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/assembler.h"
#include "core/error_numbers.h"
#include "core/text_case.h"

namespace velk {

namespace {

constexpr int kBss = 2;
constexpr char kHexDigits[] = "0123456789abcdef";

constexpr size_t kDashCount = 200;
constexpr struct Dashes {
    char text[kDashCount + 1];
    constexpr Dashes() : text() {
        for (size_t i = 0; i < kDashCount; ++i) text[i] = '-';
        text[kDashCount] = 0;
    }
} DashLine;

void WriteDashes(OutStream& out, int count) {
    if (count <= 0) return;
    size_t n = std::min(static_cast<size_t>(count), kDashCount);
    out.Write(std::string_view(DashLine.text + kDashCount - n, n));
}

// Writes v as lower-case hex with at least `digits` digits (like "%0*x").
char* PutHex(char* p, uint32_t v, int digits) {
    int needed = 1;
    while (needed < 8 && (v >> (4 * needed)) != 0) ++needed;
    int n = std::max(needed, digits);
    for (int i = n - 1; i >= 0; --i) *p++ = kHexDigits[(v >> (4 * i)) & 0xF];
    return p;
}

char* PutText(char* p, const char* text, size_t n) {
    std::memcpy(p, text, n);
    return p + n;
}

// Cuts the source text so that the listed line stays within the width.
void CutSourceLine(Assembler& a) {
    char* buffer = a.src.LineBuffer;
    int limit = a.opt.Width - a.opt.LeftOffset;
    int length = static_cast<int>(strnlen(buffer, sizeof a.src.LineBuffer - 1));
    if (length <= limit) return;
    int pos = std::clamp(limit, 0, static_cast<int>(sizeof a.src.LineBuffer) - 2);
    buffer[pos] = '\n';
    buffer[pos + 1] = 0;
}

// The cycle field of the -c layout.
char* PutCycles(char* p, int cycles) {
    if (cycles == 0) return PutText(p, "     ", 5);
    if (cycles == 99) return PutText(p, " [  ]", 5);
    if (cycles > 0 && cycles < 99) {
        // " [%2d]" without the formatting machinery: every listed
        // instruction line has one.
        *p++ = ' ';
        *p++ = '[';
        *p++ = cycles >= 10 ? static_cast<char>('0' + cycles / 10) : ' ';
        *p++ = static_cast<char>('0' + cycles % 10);
        *p++ = ']';
        return p;
    }
    char field[24];
    int n = std::snprintf(field, sizeof field, " [%2d]", cycles);
    return PutText(p, field, static_cast<size_t>(n));
}

// The value form: an equate's (or org's, end's) value instead of address
// and bytes.
char* PutValueForm(Assembler& a, char* p) {
    int32_t v = a.st.LabelValue;
    if (v >= -32768 && v <= 65535) {
        p = PutHex(p, static_cast<uint32_t>(v) & 0xFFFF, 4);
        p = PutText(p, " =                 ", 19);
    } else {
        p = PutHex(p, static_cast<uint32_t>(v), 8);
        p = PutText(p, " =             ", 15);
    }
    if (a.opt.ShowCycles) p = PutText(p, "     ", 5);
    return p;
}

// Address field, byte field and (with -c) cycle field of an ordinary line.
char* PutCodeFields(Assembler& a, char* p) {
    const MemoryImage& m = a.mem;
    if (m.ByteCount > 0 || !a.st.Label.empty()) {
        p = PutHex(p, static_cast<uint32_t>(m.LocationCounter), 4);
        *p++ = ' ';
        *p++ = m.CurrSegment == kBss ? '=' : ':';
        *p++ = ' ';
    } else {
        p = PutText(p, "       ", 7);
    }
    if (m.CurrSegment == kBss) {
        p = PutText(p, "                ", 16);
    } else {
        int shown = m.ByteCount > 8 ? 7 : std::max(m.ByteCount, 0);
        for (int i = 0; i < shown; ++i) {
            int byte = GetByte(a, m.LocationCounter + i) & 0xFF;
            *p++ = kHexDigits[byte >> 4];
            *p++ = kHexDigits[byte & 0xF];
        }
        if (m.ByteCount > 8) {
            p = PutText(p, "..", 2);
        } else {
            for (int i = shown; i < 8; ++i) p = PutText(p, "  ", 2);
        }
    }
    if (a.opt.ShowCycles) p = PutCycles(p, a.st.Cycles);
    return p;
}

int PageCtl(Assembler& a) {
    int32_t n = 99;
    if (HandlerMarker(a.vs) == 1 && !a.vs.Empty()) {
        const ValueEntry& e = a.vs.Top();
        n = e.value;
        bool known = e.kind != KUndefined;
        Pop(a);
        if (known && (n < 1 || n > 99)) return kValueRange;
    }
    ListingState& l = a.lst;
    if (l.ListBeenOn && a.opt.Listing > 0 && a.opt.NumLines != 0 && l.LineNumber + n > a.opt.NumLines) {
        l.LineNumber = -1;
    }
    return 0;
}

int TitleCtl(Assembler& a) {
    if (a.vs.Empty()) return 1;
    std::string title = std::move(a.vs.Top().text);
    Pop(a);
    if (a.profile.upperCaseTitles) title = AsciiUpper(std::move(title));
    a.lst.ListTitle = std::move(title);
    return 0;
}

}  // namespace

const char* AuthorNotice() { return "Copyright (c) VELK developers"; }

void PrintLine(Assembler& a) {
    SourceStack& s = a.src;
    if (a.st.InMacroLine && !a.opt.macroExpand) {
        s.NeedListing = 0;
        return;
    }
    if (!s.NeedListing) return;
    s.NeedListing = 0;
    if (!a.lst.outFile) return;
    CutSourceLine(a);
    // Fields take at most 8 + 15 + 5 characters, the marker 1, the text 255.
    char line[320];
    char* p = a.st.HasLabel ? PutValueForm(a, line) : PutCodeFields(a, line);
    *p++ = a.st.InMacroLine ? '>' : ' ';
    p = PutText(p, s.LineBuffer, strnlen(s.LineBuffer, sizeof s.LineBuffer - 1));
    a.lst.outFile->Write(std::string_view(line, static_cast<size_t>(p - line)));
    NewLine(a);
}

void NewLine(Assembler& a) {
    ListingState& l = a.lst;
    l.ListBeenOn = 1;
    if (l.LineNumber != -1) {
        if (a.opt.NumLines == 0) return;
        if (l.LineNumber < a.opt.NumLines - 4) {
            ++l.LineNumber;
            return;
        }
    }
    l.LineNumber = 0;
    ++l.PageNum;
    if (!l.outFile) return;
    OutStream& out = *l.outFile;
    if (l.PageNum != 1) out.Put('\f');
    int width = a.opt.Width;
    int titleLength = static_cast<int>(l.ProgramTitle.size());
    if (width > 90) {
        const char* notice = AuthorNotice();
        int gap = width - titleLength - static_cast<int>(std::strlen(notice)) - 12;
        out.Printf("%s  %s%*sPage %4d\n", l.ProgramTitle.c_str(), notice, gap, "", l.PageNum);
    } else {
        out.Printf("%s%*sPage %4d\n", l.ProgramTitle.c_str(), width - titleLength - 10, "", l.PageNum);
    }
    Center(a, l.ListTitle);
    out.Put('\n');
}

void Center(Assembler& a, const std::string& text) {
    if (!a.lst.outFile) return;
    OutStream& out = *a.lst.outFile;
    int width = a.opt.Width;
    if (text.empty()) {
        WriteDashes(out, width);
        out.Put('\n');
        return;
    }
    int length = static_cast<int>(text.size());
    WriteDashes(out, (width - length - 3) / 2);
    out.Put(' ');
    out.Write(text);
    out.Put(' ');
    WriteDashes(out, (width - length - 2) / 2);
    out.Put('\n');
}

int ListCtl(Assembler& a, int what) {
    switch (what) {
        case 0:
            --a.opt.Listing;
            return 0;
        case 1:
            ++a.opt.Listing;
            return 0;
        case 2:
            return PageCtl(a);
        case 3:
            return TitleCtl(a);
        default:
            return 0;
    }
}

}  // namespace velk
