// Document highlight and workspace symbols: a name's sites in one document,
// and the names every run defines.
#include <algorithm>
#include <set>

#include "lsp/features.h"
#include "lsp/locations.h"
#include "lsp/source_words.h"

namespace velk::lsp {

namespace {

constexpr size_t kMaxWorkspaceSymbols = 1000;
// LSP document highlight kinds.
constexpr int kRead = 2, kWrite = 3;

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char x, char y) { return lower(x) == lower(y); }) != text.end();
}

}  // namespace

int SymbolKindOf(api::NameKind kind) {
    // LSP symbol kinds: 12 function (a label), 6 method (a macro), 23
    // struct, 8 field (a member), 14 constant (an equate), 13 variable.
    switch (kind) {
    case api::NameKind::Macro: return 6;
    case api::NameKind::Structure: return 23;
    case api::NameKind::Member: return 8;
    case api::NameKind::Equate: return 14;
    case api::NameKind::Variable: return 13;
    default: return 12;
    }
}

Json DocumentHighlight(Workspace& w, const std::string& path, int line, int character) {
    const Workspace::View view = w.ViewOf(path);
    if (view.analysis == nullptr) return Json();
    const std::string text = w.TextOf(path);
    const std::string_view lineText = LineText(text, line);
    const size_t column = ByteColumn(lineText, character);
    if (InComment(lineText, column)) return Json();
    const std::string name = NameAtPosition(view, lineText, line, column);
    const api::NameInfo* n = view.analysis->Find(name);
    if (n == nullptr) return Json();
    Locations locations(w, *view.sources);
    Json::Array out;
    auto add = [&](const api::Site& s, int kind) {
        if (s.file != view.name || s.length == 0) return;
        out.push_back(Json::MakeObject().Set("range", locations.Range(path, s.line, s.column, s.length)).Set("kind", kind));
    };
    for (const api::Site& s : n->definitions) add(s, kWrite);
    for (const api::Site& s : view.analysis->References(name)) add(s, kRead);
    return Json(std::move(out));
}

Json WorkspaceSymbols(Workspace& w, const std::string& query) {
    Json::Array out;
    std::set<std::string> seen;  // a name a file defines, once over the runs
    for (const Workspace::View& view : w.AllViews()) {
        Locations locations(w, *view.sources);
        for (const api::NameInfo& n : view.analysis->names) {
            if (n.generated || n.kind == api::NameKind::Predefined || !ContainsIgnoringCase(n.name, query)) continue;
            for (const api::Site& s : n.definitions) {
                if (out.size() >= kMaxWorkspaceSymbols) return Json(std::move(out));
                const std::string file = view.sources->PathOf(s.file);
                if (!seen.insert(n.name + '\0' + file + '\0' + std::to_string(s.line)).second) continue;
                out.push_back(Json::MakeObject()
                                  .Set("name", n.name)
                                  .Set("kind", SymbolKindOf(n.kind))
                                  .Set("containerName", api::NameKindText(n.kind))
                                  .Set("location", locations.Location(s)));
            }
        }
    }
    return Json(std::move(out));
}

}  // namespace velk::lsp
