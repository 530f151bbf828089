// Code actions: "Change to Y" on "Undefined label X" when a name the run
// defines is one edit (a letter added, dropped, changed, or two swapped)
// away; the edit changes every use of X.
#include <algorithm>
#include <set>
#include <tuple>

#include "lsp/features.h"
#include "lsp/locations.h"
#include "lsp/source_words.h"

namespace velk::lsp {

namespace {

constexpr size_t kMaxSuggestions = 5;
constexpr const char* kUndefined = "Undefined label ";

bool OneEditApart(std::string_view x, std::string_view y) {
    if (x == y) return false;
    if (x.size() > y.size()) std::swap(x, y);
    if (y.size() - x.size() > 1) return false;
    size_t i = 0;
    while (i < x.size() && x[i] == y[i]) ++i;
    if (x.size() == y.size()) {
        if (x.substr(i + 1) == y.substr(i + 1)) return true;  // one changed
        return i + 1 < x.size() && x[i] == y[i + 1] && x[i + 1] == y[i] && x.substr(i + 2) == y.substr(i + 2);
    }
    return x.substr(i) == y.substr(i + 1);  // one added
}

}  // namespace

Json CodeActions(Workspace& w, const std::string& path, const Json& diagnostics) {
    Json::Array out;
    const Workspace::View view = w.ViewOf(path);
    if (view.analysis == nullptr || !diagnostics.IsArray()) return Json(std::move(out));
    std::set<std::string> done;
    for (const Json& d : diagnostics.AsArray()) {
        const std::optional<std::string> message = d.GetString("message");
        if (!message || message->rfind(kUndefined, 0) != 0) continue;
        // The name ends at the first blank: a report from an expansion goes
        // on with " (in macro NAME)".
        std::string missing = message->substr(std::string_view(kUndefined).size());
        missing = missing.substr(0, missing.find(' '));
        if (missing.empty() || !done.insert(missing).second) continue;
        // Each use once: a file read many times (it includes itself, or is
        // included twice) gives the same site again, and a client refuses
        // a workspace edit whose edits overlap.
        std::vector<api::Site> uses = view.analysis->References(missing);
        std::sort(uses.begin(), uses.end(), [](const api::Site& x, const api::Site& y) {
            return std::tie(x.file, x.line, x.column) < std::tie(y.file, y.line, y.column);
        });
        uses.erase(std::unique(uses.begin(), uses.end(),
                               [](const api::Site& x, const api::Site& y) {
                                   return x.file == y.file && x.line == y.line && x.column == y.column;
                               }),
                   uses.end());
        size_t offered = 0;
        for (const api::NameInfo& n : view.analysis->names) {
            if (offered == kMaxSuggestions) break;
            if (n.generated || n.kind == api::NameKind::Macro || !OneEditApart(missing, n.name)) continue;
            Locations locations(w, *view.sources);
            std::map<std::string, Json::Array> edits;
            for (const api::Site& s : uses) {
                const std::string file = view.sources->PathOf(s.file);
                // Only where the text holds the name now, as a whole word.
                if (!HoldsName(locations.Line(file, s.line - 1), s.column, missing)) continue;
                edits[UriFromPath(file)].push_back(
                    Json::MakeObject().Set("range", locations.Range(file, s.line, s.column, s.length)).Set("newText", n.name));
            }
            if (edits.empty()) continue;
            ++offered;
            Json changes = Json::MakeObject();
            for (auto& [uri, list] : edits) changes.Set(uri, Json(std::move(list)));
            out.push_back(Json::MakeObject()
                              .Set("title", "Change to " + n.name)
                              .Set("kind", "quickfix")
                              .Set("diagnostics", Json(Json::Array{d}))
                              .Set("isPreferred", offered == 1)
                              .Set("edit", Json::MakeObject().Set("changes", std::move(changes))));
        }
    }
    return Json(std::move(out));
}

}  // namespace velk::lsp
