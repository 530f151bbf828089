#include "api/analysis.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/assembler.h"
#include "core/symbols.h"

namespace velk::api {

namespace {

constexpr size_t kMaxConsole = 16384;
constexpr size_t kMaxReferences = 1'000'000;
constexpr size_t kMaxStatements = 2'000'000;
// An editor assembles on every change: a runaway source stops sooner than
// on the command line (the arguments may set the bound otherwise).
constexpr const char* kEditorBound = "--limit-expansion-lines=1000000";
// Its reports are bounded by the lines it keeps, not by the command line's
// error bound, so that a bound further on (the memory's end) is still shown.
constexpr const char* kEditorErrorBound = "--limit-errors=1000000";

// Keeps the start of standard output (argument and file messages); the
// progress lines of standard error are dropped.
class CapturedConsole : public Console {
public:
    void Out(std::string_view text) override {
        if (out.size() < kMaxConsole) out.append(text.substr(0, kMaxConsole - out.size()));
    }
    void Err(std::string_view) override {}
    std::string out;
};

// Discards what the run writes: the analysis creates no file.
class DiscardedFile : public OutputFile {
public:
    bool Write(const char*, size_t) override { return true; }
    bool Close() override { return true; }
};

class DocumentFile : public InputFile {
public:
    explicit DocumentFile(const std::string& text) : text_(text) {}
    size_t Read(char* data, size_t size) override {
        const size_t n = std::min(size, text_.size() - next_);
        std::copy_n(text_.data() + next_, n, data);
        next_ += n;
        return n;
    }
    std::optional<uint64_t> RegularSize() const override { return text_.size(); }

private:
    const std::string& text_;
    size_t next_ = 0;
};

// Open documents first, the disk after them; names found by a status query
// during a statement are noted, so that an include shows the file it found.
class AnalysisFileSystem : public FileSystem {
public:
    explicit AnalysisFileSystem(const Sources& sources) : sources_(sources) {}

    std::unique_ptr<InputFile> Open(const std::string& name) override {
        const std::string path = sources_.PathOf(name);
        if (const std::string* text = sources_.Document(path)) return std::make_unique<DocumentFile>(*text);
        if (disk_.Kind(path) != PathKind::Regular) return nullptr;
        return disk_.Open(path);
    }
    // A FIFO or a device on the disk counts as missing: reading one could
    // wait for ever (a FIFO without a writer, the server's own standard
    // input) or never end, and an editor assembles on every change.
    PathKind Kind(const std::string& name) override {
        const std::string path = sources_.PathOf(name);
        PathKind kind = sources_.Document(path) ? PathKind::Regular : disk_.Kind(path);
        if (kind == PathKind::Other) kind = PathKind::Missing;
        if (kind == PathKind::Regular) found = name;
        if (kind == PathKind::Missing) missing.insert(path);
        return kind;
    }
    std::unique_ptr<OutputFile> Create(const std::string&) override { return std::make_unique<DiscardedFile>(); }
    bool SameFile(const std::string& a, const std::string& b) override {
        return sources_.PathOf(a) == sources_.PathOf(b) && Kind(a) != PathKind::Missing;
    }
    std::optional<std::string> GetEnv(const char* name) override { return disk_.GetEnv(name); }

    std::string found;  // the last name found by a status query
    std::set<std::string> missing;  // the paths a status query did not find

private:
    const Sources& sources_;
    RealFileSystem disk_;
};

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '?';
}

// The start of each line of a file's contents, as the reader counts lines.
class LineIndex {
public:
    explicit LineIndex(std::string_view text) : text_(text) {
        starts_.push_back(0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') starts_.push_back(i + 1);
    }
    // The text of line `line` (from 1), without its line end.
    std::string_view Line(int line) const {
        if (line < 1 || static_cast<size_t>(line) > starts_.size()) return {};
        const size_t begin = starts_[static_cast<size_t>(line) - 1];
        size_t end = static_cast<size_t>(line) < starts_.size() ? starts_[static_cast<size_t>(line)] - 1 : text_.size();
        if (end > begin && text_[end - 1] == '\r') --end;
        return text_.substr(begin, end - begin);
    }
    size_t Start(int line) const { return line >= 1 && static_cast<size_t>(line) <= starts_.size() ? starts_[static_cast<size_t>(line) - 1] : 0; }

private:
    std::string_view text_;
    std::vector<size_t> starts_;
};

// The column of `name` standing as a whole word in `line`, or -1.
int WordColumn(std::string_view line, std::string_view name) {
    if (name.empty()) return -1;
    for (size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
        const bool before = at > 0 && IsNameChar(line[at - 1]);
        const bool after = at + name.size() < line.size() && IsNameChar(line[at + name.size()]);
        if (!before && !after) return static_cast<int>(at);
    }
    return -1;
}

NameKind KindOf(const SymbolRecord& r, bool hasSite, bool member) {
    if (r.kind == Macro) return NameKind::Macro;
    if ((r.flags & 0x70) == 0x40) return member ? NameKind::Member : NameKind::Structure;
    if ((r.flags & 0x70) == 0x50) {
        if (!hasSite) return NameKind::Predefined;
        return r.kind == Variable ? NameKind::Variable : NameKind::Equate;
    }
    return NameKind::Label;
}

// Where the run stands in its sources: the innermost source file below any
// macro expansions.
struct Position {
    int entry = -1;  // on the file stack
    std::string file;
    int line = 0;
    std::shared_ptr<const SourceText> data;
    bool expansion = false;
};

// Where the reader stands, into `p`: its file name is assigned in place, so
// that a position taken at every statement reuses its storage.
void Locate(const Assembler& a, Position& p) {
    const SourceStack& s = a.src;
    p.entry = -1;
    p.line = 0;
    p.expansion = false;
    p.data.reset();
    p.file.clear();
    if (s.FSP < 0) return;
    int i = s.FSP;
    p.expansion = s.FileStack[i].IsMacro();
    while (i > 0 && s.FileStack[i].IsMacro()) --i;
    const SourceEntry& e = s.FileStack[i];
    if (e.IsMacro()) return;
    p.entry = i;
    p.file.assign(e.name);
    p.line = e.line;
    p.data = e.data;
}

Position Where(const Assembler& a) {
    Position p;
    Locate(a, p);
    return p;
}

class Collector : public AnalysisObserver {
public:
    Collector(Analysis& out, AnalysisFileSystem& fs) : out_(out), fs_(fs) {}

    void StatementStart(Assembler& a) override {
        if (a.Pass != pass_) {
            // Pass 2 assembles everything again: its statements replace those of pass 1.
            pass_ = a.Pass;
            out_.statements.clear();
            pass1Uses_.clear();
            expansionLines_ = 0;
        }
        Locate(a, start_);
        fs_.found.clear();
        referencesAtStart_ = out_.references.size();
        ++sequence_;
    }

    void StatementDone(Assembler& a) override {
        if (start_.entry < 0 || out_.statements.size() >= kMaxStatements) return;
        if (start_.expansion && !KeepExpansionLine()) return;
        const MemoryImage& m = a.mem;
        StatementInfo s;
        if (!fileName_ || *fileName_ != start_.file) fileName_ = std::make_shared<const std::string>(start_.file);
        s.file = fileName_;
        s.line = start_.line;
        s.expansion = start_.expansion;
        if (s.expansion) {
            s.text.assign(a.src.LineBuffer);
            if (!s.text.empty() && s.text.back() == '\n') s.text.pop_back();
        }
        s.address = m.LocationCounter;
        s.segment = m.CurrSegment;
        s.byteCount = m.ByteCount;
        if (m.CurrSegment != 2) {
            const int shown = std::clamp(m.ByteCount, 0, StatementInfo::kMaxBytes);
            for (int i = 0; i < shown; ++i) s.bytes.push_back(static_cast<uint8_t>(GetByte(a, m.LocationCounter + i)));
        }
        s.cycles = a.st.Cycles;
        s.valueForm = a.st.HasLabel != 0;
        s.value = a.st.LabelValue;
        s.hasLabel = !a.st.Label.empty();
        if (!fs_.found.empty()) s.include = fs_.found;
        // A line that produced nothing (a blank line, a comment) has nothing to show.
        if (s.byteCount == 0 && !s.valueForm && !s.hasLabel && s.cycles == 0 && s.include.empty() && !s.expansion) return;
        if (a.Pass == 0) pass1Uses_.push_back({sequence_, referencesAtStart_, out_.references.size()});
        out_.statements.push_back(std::move(s));
    }

    void Defined(Assembler& a, const SymbolRecord& r) override {
        if (a.Pass != 0) return;
        Definitions& defined = definitions_[std::string(r.Name())];
        defined.first = std::min(defined.first, sequence_);
        std::vector<Site>& sites = defined.sites;
        if (a.src.FSP < 0) return;  // the command line or the processor level
        if (r.kind == Macro && !start_.expansion && start_.entry >= 0) {
            // Its body has just been read: the reader stands at the endm line.
            const Position end = Where(a);
            if (end.entry == start_.entry && macros_.size() < kMaxMacros)
                macros_.push_back({std::string(r.Name()), start_.file, start_.line, end.line, start_.data});
        }
        if (start_.expansion && r.kind != Macro && MadeByExpansion(a, r.Name())) generated_.insert(std::string(r.Name()));
        // A macro is defined once its body is read; a structure member on
        // the line being parsed (which may be the next one); everything else
        // on the line that began the statement.
        const bool member = (r.flags & 0x70) == 0x40 && a.st.StructBusy;
        if (member) members_.insert(std::string(r.Name()));
        const Position at = member ? Where(a) : start_;
        if (at.entry < 0) return;
        Site site{at.file, at.line, 0, 0};
        if (at.data) {
            const LineIndex& index = Index(at.data);
            const int first = member ? std::max(start_.line, at.line - 1) : at.line;
            for (int line = at.line; line >= first && line >= 1; --line) {
                const int column = WordColumn(index.Line(line), r.Name());
                if (column >= 0) {
                    site = Site{at.file, line, column, static_cast<int>(r.length())};
                    break;
                }
            }
        }
        // Most names have a site or two; one set again and again on many
        // lines (a counter in a long table) is looked up in a hash set, not
        // searched through its sites each time.
        if (sites.size() < kFewSites) {
            if (std::find(sites.begin(), sites.end(), site) != sites.end()) return;
            sites.push_back(std::move(site));
            return;
        }
        if (sites.size() == kFewSites)
            for (const Site& earlier : sites) siteKeys_.insert(SiteKey(r.Name(), earlier));
        if (siteKeys_.insert(SiteKey(r.Name(), site)).second) sites.push_back(std::move(site));
    }

    void Referenced(Assembler& a, std::string_view name) override {
        const SourceStack& s = a.src;
        if (a.Pass != 0 || s.FSP < 0 || s.lineKey == nullptr || out_.references.size() >= kMaxReferences) return;
        const SourceEntry& e = s.FileStack[s.FSP];
        if (e.IsMacro() || !e.data) return;
        const char* buffer = s.LineBuffer;
        if (name.data() < buffer || name.data() + name.size() > buffer + sizeof s.LineBuffer) return;
        const char* text = e.data->data();
        if (s.lineKey < text || s.lineKey > text + e.data->size()) return;
        // The buffer may hold the second piece of a long line: count from
        // the start of the line in the file.
        const size_t lineStart = Index(e.data).Start(e.line);
        const size_t key = static_cast<size_t>(s.lineKey - text);
        const size_t column = (key >= lineStart ? key - lineStart : 0) + static_cast<size_t>(name.data() - buffer);
        out_.references.push_back(
            {std::string(name), Site{e.name, e.line, static_cast<int>(column), static_cast<int>(name.size())}});
    }

    size_t ReferenceCount() const override { return out_.references.size(); }
    void ForgetReferences(size_t count) override {
        if (count < out_.references.size())
            out_.references.erase(out_.references.begin() + static_cast<std::ptrdiff_t>(count), out_.references.end());
    }

    struct MacroSite {
        std::string name;
        std::string file;
        int line = 0;
        int endLine = 0;
        std::shared_ptr<const SourceText> data;
    };
    std::vector<MacroSite> macros_;
    static constexpr size_t kMaxMacros = 100000;
    std::unordered_set<std::string> generated_;  // names made by expansions
    std::unordered_set<std::string> undefined_;  // names used and never defined
    // Each name's sites, and the statement (by its number in the pass) that
    // first gave it a value.
    struct Definitions {
        std::vector<Site> sites;
        uint64_t first = UINT64_MAX;
    };
    std::unordered_map<std::string, Definitions> definitions_;

    // When pass 1 ended the run, its statements stand: those that read a
    // name no statement before them had given a value hold placeholders.
    void MarkUnresolved() {
        if (pass_ != 0 || pass1Uses_.size() != out_.statements.size()) return;
        for (size_t i = 0; i < pass1Uses_.size(); ++i) {
            const Uses& u = pass1Uses_[i];
            for (size_t k = u.from; k < u.to && k < out_.references.size(); ++k) {
                auto it = definitions_.find(out_.references[k].first);
                if (it == definitions_.end() || it->second.first >= u.statement) {
                    out_.statements[i].unresolved = true;
                    break;
                }
            }
        }
    }
    std::unordered_set<std::string> members_;  // structure members (a label member has flags 0x40 too)
    // Name, file, line, column and length of the sites of names with many.
    std::unordered_set<std::string> siteKeys_;
    static constexpr size_t kFewSites = 8;
    static std::string SiteKey(std::string_view name, const Site& s) {
        return std::string(name) + '\0' + s.file + '\0' + std::to_string(s.line) + ':' + std::to_string(s.column) + ':' +
               std::to_string(s.length);
    }

    const LineIndex& Index(const std::shared_ptr<const SourceText>& data) {
        auto it = indexes_.find(data.get());
        if (it == indexes_.end()) {
            held_.push_back(data);
            it = indexes_.emplace(data.get(), std::make_unique<LineIndex>(std::string_view(data->data(), data->size())))
                     .first;
        }
        return *it->second;
    }

private:
    // A local name of the macro being expanded: the body holds its text
    // followed by the mark for the expansion's number, and the defined name
    // is that text followed by at least four digits.
    static bool MadeByExpansion(Assembler& a, std::string_view name) {
        const SourceStack& s = a.src;
        if (s.FSP < 0 || !s.FileStack[s.FSP].IsMacro()) return false;
        size_t digits = 0;
        while (digits < name.size() && name[name.size() - 1 - digits] >= '0' && name[name.size() - 1 - digits] <= '9')
            ++digits;
        if (digits < 4 || digits == name.size()) return false;
        const SymbolRecord* macro = a.sym.Find(s.FileStack[s.FSP].name);
        if (macro == nullptr || macro->kind != Macro) return false;
        auto body = a.sym.macroBodies.find(macro);
        if (body == a.sym.macroBodies.end()) return false;
        const std::string mark = std::string(name.substr(0, name.size() - digits)) + "\\?";
        for (size_t at = body->second.find(mark); at != std::string::npos; at = body->second.find(mark, at + 1))
            if (at == 0 || !IsNameChar(body->second[at - 1])) return true;
        return false;
    }

    // Every line of an expansion is shown at the line that invoked it. Of a
    // long expansion the first lines are kept: a runaway one would otherwise
    // hold a record for every line it expanded (a million of them in a
    // keystroke's run).
    bool KeepExpansionLine() {
        if (expansionLines_ == 0 || start_.entry != expansionEntry_ || start_.line != expansionLine_ ||
            start_.file != expansionFile_) {
            expansionEntry_ = start_.entry;
            expansionLine_ = start_.line;
            expansionFile_ = start_.file;
            expansionLines_ = 0;
        }
        if (++expansionLines_ <= StatementInfo::kMaxExpansionLines) return true;
        if (expansionLines_ == StatementInfo::kMaxExpansionLines + 1 && !out_.statements.empty())
            out_.statements.back().more = true;
        return false;
    }

    Analysis& out_;
    AnalysisFileSystem& fs_;
    int pass_ = 0;
    Position start_;
    // The name of the file the last statement came from, shared by the
    // statements of that file.
    std::shared_ptr<const std::string> fileName_;
    size_t referencesAtStart_ = 0;
    uint64_t sequence_ = 0;  // statements started so far
    // The uses each kept statement of pass 1 read (parallel to the statements).
    struct Uses {
        uint64_t statement;
        size_t from, to;
    };
    std::vector<Uses> pass1Uses_;
    // The invoking line whose expansion is under way, and its lines so far.
    int expansionEntry_ = -1;
    int expansionLine_ = 0;
    std::string expansionFile_;
    int expansionLines_ = 0;
    std::vector<std::shared_ptr<const SourceText>> held_;
    std::unordered_map<const SourceText*, std::unique_ptr<LineIndex>> indexes_;
};

void CollectNames(Assembler& a, Collector& c, Analysis& out) {
    a.sym.records.ForEach([&](SymbolRecord& r) {
        if (r.kind == Undefined) {
            c.undefined_.insert(std::string(r.Name()));
            return;
        }
        NameInfo info;
        info.name = std::string(r.Name());
        info.value = r.value;
        auto it = c.definitions_.find(info.name);
        if (it != c.definitions_.end()) info.definitions = std::move(it->second.sites);
        info.kind = KindOf(r, !info.definitions.empty(), c.members_.count(info.name) > 0);
        info.generated = c.generated_.count(info.name) > 0;
        out.names.push_back(std::move(info));
    });
    std::sort(out.names.begin(), out.names.end(),
              [](const NameInfo& x, const NameInfo& y) { return x.name < y.name; });
}

bool SameWord(std::string_view x, std::string_view y, bool ignoreCase) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
        char a = x[i], b = y[i];
        if (ignoreCase) {
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
        }
        if (a != b) return false;
    }
    return true;
}

// The names of a line as the scanner would read them, with their columns:
// nothing in a comment or between quotes, no digits of a number, no hex
// digits after '$'.
template <typename Visit>
void ForEachWord(std::string_view line, Visit visit) {
    if (!line.empty() && line[0] == '*') return;
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == ';') return;
        if (c == '"' || (c == '\'' && !(i >= 2 && (line[i - 1] == 'f' || line[i - 1] == 'F') &&
                                          (line[i - 2] == 'a' || line[i - 2] == 'A')))) {
            const size_t close = line.find(c, i + 1);
            if (close == std::string_view::npos) return;
            i = close + 1;
            continue;
        }
        if (!IsNameChar(c)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < line.size() && IsNameChar(line[end])) ++end;
        const bool number = c >= '0' && c <= '9';
        if (!number && !(i > 0 && (line[i - 1] == '$' || line[i - 1] == '#'))) visit(line.substr(i, end - i), i);
        i = end;
    }
}

// The parameters of a macro header ("name macro a,b"): the names after the
// keyword.
std::vector<std::string> HeaderParameters(std::string_view header) {
    std::vector<std::string> out;
    bool afterKeyword = false;
    ForEachWord(header, [&](std::string_view word, size_t) {
        if (afterKeyword) out.emplace_back(word);
        else if (SameWord(word, "macro", true)) afterKeyword = true;
    });
    return out;
}

// The macros' names, parameters and local names, and the uses of other
// names written in their bodies (which the run reads only as expanded text),
// those never defined among them.
void CollectMacros(Collector& c, Analysis& out) {
    for (const Collector::MacroSite& m : c.macros_) {
        if (!m.data) continue;
        const LineIndex& index = c.Index(m.data);
        MacroInfo info{m.name, m.file, m.line, m.endLine, HeaderParameters(index.Line(m.line)), {}};
        for (int line = m.line + 1; line < m.endLine; ++line) {
            bool first = true;
            bool localLine = false;
            ForEachWord(index.Line(line), [&](std::string_view word, size_t) {
                if (first && SameWord(word, "local", true)) localLine = true;
                else if (localLine) info.locals.emplace_back(word);
                first = false;
            });
        }
        auto own = [&](std::string_view word) {
            for (const std::string& p : info.parameters)
                if (SameWord(p, word, out.ignoreCase)) return true;
            for (const std::string& l : info.locals)
                if (SameWord(l, word, out.ignoreCase)) return true;
            return false;
        };
        for (int line = m.line + 1; line < m.endLine && out.references.size() < kMaxReferences; ++line) {
            bool first = true;
            ForEachWord(index.Line(line), [&](std::string_view word, size_t column) {
                const bool localLine = first && SameWord(word, "local", true);
                first = false;
                if (localLine || own(word) || (out.Find(word) == nullptr && c.undefined_.count(std::string(word)) == 0))
                    return;
                out.references.push_back(
                    {std::string(word), Site{m.file, line, static_cast<int>(column), static_cast<int>(word.size())}});
            });
        }
        out.macros.push_back(std::move(info));
    }
}

}  // namespace

const char* NameKindText(NameKind kind) {
    switch (kind) {
    case NameKind::Label: return "label";
    case NameKind::Equate: return "equ";
    case NameKind::Variable: return "set";
    case NameKind::Macro: return "macro";
    case NameKind::Structure: return "structure";
    case NameKind::Member: return "structure member";
    case NameKind::Predefined: return "predefined";
    }
    return "";
}

std::string NormalisePath(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!absolute) parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        at = slash + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out.empty() ? "." : out;
}

std::string Sources::PathOf(const std::string& name) const {
    const bool absolute = !name.empty() && (name[0] == '/' || (name.size() > 2 && name[1] == ':' && name[2] == '/'));
    if (absolute || base.empty()) return NormalisePath(name);
    return NormalisePath(base + "/" + name);
}

const std::string* Sources::Document(const std::string& path) const {
    auto it = documents.find(path);
    if (it != documents.end()) return &it->second;
    return held ? held(path) : nullptr;
}

const NameInfo* Analysis::Find(std::string_view name) const {
    auto it = std::lower_bound(names.begin(), names.end(), name,
                               [](const NameInfo& n, std::string_view key) { return n.name < key; });
    return it != names.end() && it->name == name ? &*it : nullptr;
}

std::vector<const StatementInfo*> Analysis::StatementsAt(const std::string& file, int line) const {
    std::vector<const StatementInfo*> found;
    for (const StatementInfo& s : statements)
        if (s.line == line && *s.file == file) found.push_back(&s);
    return found;
}

std::vector<Site> Analysis::References(std::string_view name) const {
    std::vector<Site> sites;
    for (const auto& [used, site] : references)
        if (used == name) sites.push_back(site);
    return sites;
}

const MacroInfo* Analysis::MacroAt(const std::string& file, int line) const {
    for (const MacroInfo& m : macros)
        if (m.file == file && line >= m.line && line <= m.endLine) return &m;
    return nullptr;
}

std::optional<std::string> Analysis::NameAt(const std::string& file, int line, int column) const {
    auto covers = [&](const Site& s) {
        return s.file == file && s.line == line && column >= s.column && column <= s.column + s.length;
    };
    for (const auto& [name, site] : references)
        if (covers(site)) return name;
    for (const NameInfo& n : names)
        for (const Site& s : n.definitions)
            if (s.length > 0 && covers(s)) return n.name;
    return std::nullopt;
}

Analysis Analyse(const std::vector<std::string>& arguments, const std::string& mainFile, const Sources& sources) {
    Analysis out;
    CapturedConsole console;
    AnalysisFileSystem fs(sources);
    std::vector<const char*> args{kEditorBound, kEditorErrorBound};
    for (const std::string& arg : arguments) args.push_back(arg.c_str());
    args.push_back(mainFile.c_str());
    auto a = std::make_unique<Assembler>(kVelkProfile, console, fs);
    Collector collector(out, fs);
    a->diag.keepRecords = true;
    a->observer = &collector;
    try {
        out.exitCode = run(*a, std::span<const char* const>(args.data(), args.size()));
        out.diagnostics = std::move(a->diag.records);
        out.ignoreCase = a->opt.ignoreCase;
        collector.MarkUnresolved();
        CollectNames(*a, collector, out);
        CollectMacros(collector, out);
        for (const auto& [name, data] : a->src.contents) out.files.push_back(name);
    } catch (const std::exception&) {
        // Memory ran out while the analysis was collected: what is there stays.
        out.exitCode = 4;
    }
    std::sort(out.files.begin(), out.files.end(), [&](const std::string& x, const std::string& y) {
        return (x == a->opt.sourceName) != (y == a->opt.sourceName) ? x == a->opt.sourceName : x < y;
    });
    out.level = a->opt.ExtInstr < 0 ? 0 : a->opt.ExtInstr;
    out.ignoreCase = a->opt.ignoreCase;
    out.console = std::move(console.out);
    out.missing.assign(fs.missing.begin(), fs.missing.end());
    return out;
}

}  // namespace velk::api
