// Definitions, references and the outline, from the sites the run recorded.
#include <algorithm>
#include <map>

#include "lsp/features.h"
#include "lsp/locations.h"
#include "lsp/source_words.h"
#include "lsp/text_position.h"
#include "lsp/uri.h"

namespace velk::lsp {

namespace {

struct Target {
    Workspace::View view;
    std::string text;
    std::string_view line;
    size_t column = 0;
};

Target At(Workspace& w, const std::string& path, int line, int character) {
    Target t;
    t.view = w.ViewOf(path);
    t.text = w.TextOf(path);
    t.line = LineText(t.text, line);
    t.column = ByteColumn(t.line, character);
    return t;
}

}  // namespace

MacroWord MacroWordOf(const Workspace::View& view, int line, std::string_view word) {
    MacroWord found;
    const api::MacroInfo* macro = view.analysis->MacroAt(view.name, line + 1);
    if (macro == nullptr || word.empty()) return found;
    // A body reads its parameters as -i reads keywords, its local names
    // exactly as written.
    auto same = [&](std::string_view x) {
        if (x.size() != word.size()) return false;
        for (size_t i = 0; i < x.size(); ++i) {
            char a = x[i], b = word[i];
            if (view.analysis->ignoreCase) {
                if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
                if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
            }
            if (a != b) return false;
        }
        return true;
    };
    for (const std::string& p : macro->parameters)
        if (same(p)) return {macro, MacroWord::kParameter};
    for (const std::string& l : macro->locals)
        if (l == word) return {macro, MacroWord::kLocal};
    return found;
}

std::string NameAtPosition(const Workspace::View& view, std::string_view lineText, int line, size_t column) {
    if (std::optional<std::string> name = view.analysis->NameAt(view.name, line + 1, static_cast<int>(column)))
        return *name;
    std::optional<Word> word = WordAt(lineText, column);
    // A macro's parameter or local name is the macro's own, whatever name
    // of the program is spelt the same.
    if (!word || MacroWordOf(view, line, word->text).macro) return std::string();
    return std::string(word->text);
}

Json Definition(Workspace& w, const std::string& path, int line, int character) {
    Target t = At(w, path, line, character);
    if (t.view.analysis == nullptr || InComment(t.line, t.column)) return Json();
    Locations locations(w, *t.view.sources);
    Json::Array found;
    if (std::optional<Word> include = IncludeName(t.line, t.view.analysis->ignoreCase)) {
        if (t.column >= include->start && t.column <= include->end) {
            for (const api::StatementInfo* s : t.view.analysis->StatementsAt(t.view.name, line + 1)) {
                if (s->include.empty()) continue;
                found.push_back(locations.Location(api::Site{s->include, 1, 0, 0}));
                return Json(std::move(found));
            }
        }
    }
    const api::NameInfo* n = t.view.analysis->Find(NameAtPosition(t.view, t.line, line, t.column));
    if (n == nullptr) return Json();
    for (const api::Site& site : n->definitions) found.push_back(locations.Location(site));
    return found.empty() ? Json() : Json(std::move(found));
}

Json References(Workspace& w, const std::string& path, int line, int character, bool withDeclarations) {
    Target t = At(w, path, line, character);
    if (t.view.analysis == nullptr || InComment(t.line, t.column)) return Json();
    const std::string name = NameAtPosition(t.view, t.line, line, t.column);
    if (name.empty()) return Json();
    Locations locations(w, *t.view.sources);
    Json::Array found;
    if (const api::NameInfo* n = t.view.analysis->Find(name); n && withDeclarations)
        for (const api::Site& site : n->definitions) found.push_back(locations.Location(site));
    for (const api::Site& site : t.view.analysis->References(name)) found.push_back(locations.Location(site));
    return Json(std::move(found));
}

Json DocumentSymbols(Workspace& w, const std::string& path) {
    const Workspace::View view = w.ViewOf(path);
    if (view.analysis == nullptr) return Json::MakeArray();
    Locations locations(w, *view.sources);
    // Members stand under the structure before them.
    Json::Array outline;
    std::optional<size_t> structure;  // in the outline
    int structureLine = 0;
    struct Entry {
        const api::NameInfo* name;
        const api::Site* site;
    };
    std::vector<Entry> entries;
    for (const api::NameInfo& n : view.analysis->names) {
        if (n.kind == api::NameKind::Predefined || n.generated) continue;
        for (const api::Site& site : n.definitions)
            if (site.file == view.name) entries.push_back({&n, &site});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        if (x.site->line != y.site->line) return x.site->line < y.site->line;
        return x.name->kind == api::NameKind::Structure && y.name->kind != api::NameKind::Structure;
    });
    // A structure's members are gathered apart and given to it once its
    // last member is met (appending to the outline's copy one by one would
    // copy them again for each member).
    Json::Array members;
    auto attachMembers = [&] {
        if (structure && !members.empty()) outline[*structure].Set("children", Json(std::move(members)));
        members.clear();
    };
    for (const Entry& e : entries) {
        const api::NameKind kind = e.name->kind;
        const int lspKind = SymbolKindOf(kind);
        const std::string file = view.sources->PathOf(e.site->file);
        Json symbol = Json::MakeObject()
                          .Set("name", e.name->name)
                          .Set("detail", api::NameKindText(kind))
                          .Set("kind", lspKind)
                          .Set("range", locations.Range(file, e.site->line, 0, 0))
                          .Set("selectionRange", locations.Range(file, e.site->line, e.site->column, e.site->length));
        if (kind == api::NameKind::Member && structure && e.site->line >= structureLine) {
            members.push_back(std::move(symbol));
            continue;
        }
        attachMembers();
        outline.push_back(std::move(symbol));
        structure = kind == api::NameKind::Structure ? std::optional<size_t>(outline.size() - 1) : std::nullopt;
        structureLine = e.site->line;
    }
    attachMembers();
    return Json(std::move(outline));
}

}  // namespace velk::lsp
