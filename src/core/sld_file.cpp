#include "core/sld_file.h"

#include <algorithm>
#include <charconv>

#include "core/assembler.h"
#include "core/symbols.h"
#include "core/text_case.h"

namespace velk {

namespace {

constexpr const char* kHeader =
    "|SLD.data.version|1\n"
    "||K|KEYWORDS|WPMEM,LOGPOINT,ASSERTION\n"
    "||Z|pages.size:65536,pages.count:32,slots.count:1,slots.adr:0\n";

constexpr std::string_view kKeywords[] = {"WPMEM", "LOGPOINT", "ASSERTION"};

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '?';
}

bool HoldsKeyword(std::string_view comment) {
    for (std::string_view k : kKeywords)
        if (comment.find(k) != std::string_view::npos) return true;
    return false;
}

// What a field cannot hold: its separator or a line end.
bool FieldBreaker(char c) { return c == '|' || c == '\n' || c == '\r'; }

void AppendNumber(std::string& out, long long value) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, r.ptr);
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The first name of a file line is "local": the macro reader keeps such a
// line out of the body. It looks for that name the way the reader does:
// past strings in double quotes and past every character that is no letter
// (a comment's ";" or "*", digits, "_"), up to the line's end or a NUL.
bool IsLocalLine(std::string_view line, bool ignoreCase) {
    size_t i = 0;
    while (i < line.size() && line[i] != '\0' && line[i] != '\n') {
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            i = close + 1;
            continue;
        }
        if (!IsLetter(line[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < line.size() && IsNameChar(line[end])) ++end;
        if (end - i != 5) return false;
        const std::string word(line.substr(i, 5));
        return CompareFunction(ignoreCase, word.c_str(), "local") == 0;
    }
    return false;
}

}  // namespace

std::string_view LineComment(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (!line.empty() && line[0] == '*') return line;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == ';') return line.substr(i);
        if (c != '\'' && c != '"') continue;
        // The apostrophe of af' opens no string.
        const bool afPrime = c == '\'' && i >= 2 && (line[i - 2] | 0x20) == 'a' && (line[i - 1] | 0x20) == 'f' &&
                             (i == 2 || !IsNameChar(line[i - 3]));
        if (!afPrime) quote = c;
    }
    return {};
}

int SldCollector::FileIndex(const std::string& name, const SourceText* data) {
    if (data) {
        auto it = fileOfText_.find(data);
        if (it != fileOfText_.end()) return it->second;
    }
    auto [it, added] = fileOfName_.emplace(name, static_cast<int>(files_.size()));
    if (added) {
        files_.push_back(name);
        if (refusal_.empty() && std::any_of(name.begin(), name.end(), FieldBreaker)) {
            const bool bar = name.find('|') != std::string::npos;
            refusal_ = "file name " + name + (bar ? " holds \"|\"." : " holds a line end.");
        }
    }
    if (data) fileOfText_.emplace(data, it->second);
    return it->second;
}

SldCollector::Position SldCollector::Where(Assembler& a) {
    const SourceStack& s = a.src;
    Position p;
    if (s.FSP < 0) return p;
    const SourceEntry& top = s.FileStack[s.FSP];
    int i = s.FSP;
    while (i > 0 && s.FileStack[i].IsMacro()) --i;
    const SourceEntry& e = s.FileStack[i];
    if (e.IsMacro()) return p;
    p.entry = i;
    p.inExpansion = top.IsMacro();
    p.data = e.data;
    p.place.file = FileIndex(e.name, e.data.get());
    p.place.line = e.line;
    if (!top.IsMacro()) return p;
    auto it = macros_.find(top.body);
    if (it == macros_.end() || it->second.lines.empty()) return p;
    const std::vector<int>& lines = it->second.lines;
    const size_t k = std::clamp<size_t>(static_cast<size_t>(std::max(top.line, 1)), 1, lines.size());
    p.place.defFile = it->second.file;
    p.place.defLine = lines[k - 1];
    return p;
}

const std::vector<size_t>& SldCollector::LineStarts(const std::shared_ptr<const SourceText>& data) {
    auto [it, added] = lineStarts_.try_emplace(data.get());
    if (added) {
        std::vector<size_t>& starts = it->second;
        starts.push_back(0);
        const char* text = data->data();
        for (size_t i = 0; i < data->size(); ++i)
            if (text[i] == '\n') starts.push_back(i + 1);
    }
    return it->second;
}

// The body lines of the macro just defined, each mapped to its file line:
// the lines between the macro statement and the one that ended the body,
// without the "local" lines the body leaves out.
void SldCollector::ResolveMacro(Assembler& a) {
    PendingMacro m = std::move(pendingMacro_);
    pendingMacro_ = PendingMacro{};
    if (m.record == nullptr) return;
    auto stored = a.sym.macroBodies.find(m.record);
    if (stored == a.sym.macroBodies.end()) return;
    const std::string& body = stored->second;
    const size_t count = static_cast<size_t>(std::count(body.begin(), body.end(), '\n'));
    MacroLines& out = macros_[&body];
    out.file = m.file;
    out.lines.clear();
    const int between = std::max(m.end - m.header - 1, 0);
    std::vector<int> kept;
    if (count != static_cast<size_t>(between) && m.data) {
        const std::vector<size_t>& starts = LineStarts(m.data);
        const std::string_view text(m.data->data(), m.data->size());
        for (int line = m.header + 1; line < m.end && static_cast<size_t>(line) <= starts.size(); ++line) {
            const size_t from = starts[static_cast<size_t>(line) - 1];
            const size_t to = static_cast<size_t>(line) < starts.size() ? starts[static_cast<size_t>(line)] : text.size();
            if (!IsLocalLine(text.substr(from, to - from), a.opt.ignoreCase)) kept.push_back(line);
        }
    }
    if (kept.size() == count && count != static_cast<size_t>(between)) {
        out.lines = std::move(kept);
        return;
    }
    // The body lines follow the header one for one; any lines left out
    // (local lines not found as such) are taken to stand first.
    const int skipped = std::max(between - static_cast<int>(count), 0);
    for (size_t k = 1; k <= count; ++k)
        out.lines.push_back(std::min(m.header + skipped + static_cast<int>(k), std::max(m.end - 1, m.header + 1)));
}

void SldCollector::AddLine(std::string& out, const Place& p, int page, int32_t value, char type,
                           std::string_view data) const {
    out += files_[static_cast<size_t>(p.file)];
    out += '|';
    AppendNumber(out, p.line);
    out += '|';
    if (p.defFile >= 0 && p.defFile != p.file) out += files_[static_cast<size_t>(p.defFile)];
    out += '|';
    AppendNumber(out, p.defFile >= 0 ? p.defLine : 0);
    out += '|';
    AppendNumber(out, page);
    out += '|';
    AppendNumber(out, value);
    out += '|';
    out += type;
    out += '|';
    out += data;
    out += '\n';
}

void SldCollector::FlushKeyword(Assembler& a) {
    keywordPending_ = false;
    const Place& at = start_.place;
    if (at.file < 0) return;
    if (refusal_.empty() && std::any_of(pendingComment_.begin(), pendingComment_.end(), FieldBreaker)) {
        refusal_ = "the comment on line " + std::to_string(at.line) + " of " + files_[static_cast<size_t>(at.file)] +
                   " holds \"|\".";
    }
    AddLine(body_, at, 0, a.mem.LocationCounter & 0xFFFF, 'K', pendingComment_);
}

void SldCollector::StatementStart(Assembler& a) {
    if (next_) next_->StatementStart(a);
    if (a.Pass != pass_) {
        pass_ = a.Pass;
        keywordPending_ = false;
    }
    if (pendingMacro_.record) ResolveMacro(a);
    if (keywordPending_) FlushKeyword(a);
    start_ = Where(a);
    if (a.Pass != 1 || start_.place.file < 0 || !a.cond.Active()) return;
    const std::string_view comment = LineComment(a.src.LineBuffer);
    if (comment.empty() || !HoldsKeyword(comment)) return;
    keywordPending_ = true;
    pendingComment_.assign(comment);
}

void SldCollector::StatementDone(Assembler& a) {
    if (next_) next_->StatementDone(a);
    if (a.Pass != 1) return;
    if (keywordPending_) FlushKeyword(a);
    const MemoryImage& m = a.mem;
    if (m.ByteCount > 0 && m.CurrSegment == 0 && start_.place.file >= 0)
        AddLine(body_, start_.place, 0, m.LocationCounter & 0xFFFF, 'T', {});
}

void SldCollector::Defined(Assembler& a, const SymbolRecord& r) {
    if (next_) next_->Defined(a, r);
    if (a.Pass != 0 || a.src.FSP < 0) return;
    if (r.kind == Macro) {
        // Its body has just been read: the reader stands at the line that
        // ended it, in the file that held the macro statement.
        const SourceStack& s = a.src;
        if (!start_.inExpansion && start_.entry >= 0 && s.FSP == start_.entry && !s.FileStack[s.FSP].IsMacro())
            pendingMacro_ = PendingMacro{&r, start_.place.file, start_.place.line, s.FileStack[s.FSP].line, start_.data};
    }
    // A structure member is defined on the line being read, which may be
    // the one after the statement's first; everything else where the
    // statement began.
    const bool member = (r.flags & 0x70) == 0x40 && a.st.StructBusy;
    const Place at = member ? Where(a).place : start_.place;
    if (at.file >= 0) sites_.emplace(&r, at);
}

void SldCollector::Referenced(Assembler& a, std::string_view name) {
    if (next_) next_->Referenced(a, name);
}

std::string SldCollector::Text(Assembler& a, const std::string& fileName) {
    if (pendingMacro_.record) ResolveMacro(a);
    if (keywordPending_) FlushKeyword(a);
    if (!refusal_.empty()) {
        a.Printf("Can't write %s: %s\n", fileName.c_str(), refusal_.c_str());
        ExitRun(2);
    }
    std::string text = kHeader;
    text.reserve(text.size() + body_.size() + sites_.size() * 48);
    text += body_;
    std::string data;
    a.sym.records.ForEach([&](SymbolRecord& r) {
        if (r.kind == Undefined) return;
        auto site = sites_.find(&r);
        if (site == sites_.end()) return;
        data.assign(",");
        data += r.Name();
        data += ',';
        if (r.kind == Macro) {
            AddLine(text, site->second, -1, 0, 'L', data + ",+macro");
        } else if (r.kind == Variable || (r.flags & 0x70) == 0x50 || (r.flags & 0x70) == 0x40) {
            AddLine(text, site->second, -1, r.value, 'L', data + ",+equ");
        } else {
            AddLine(text, site->second, 0, r.value & 0xFFFF, 'L', data);
        }
    });
    return text;
}

}  // namespace velk
