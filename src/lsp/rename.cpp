// Rename: every definition and use of a name across the files of its run,
// refused for words that are not the program's own names and for new names
// the assembler would not take as that name.
#include <algorithm>
#include <set>
#include <tuple>

#include "lsp/features.h"
#include "lsp/locations.h"
#include "lsp/source_words.h"

namespace velk::lsp {

namespace {

constexpr size_t kMaxNameLength = 31;

struct Found {
    Workspace::View view;
    std::string name;
    const api::NameInfo* info = nullptr;
    Word word;
    std::string refusal;
};

Found NameFor(Workspace& w, const std::string& path, int line, int character) {
    Found f;
    f.view = w.ViewOf(path);
    const std::string text = w.TextOf(path);
    const std::string_view lineText = LineText(text, line);
    const size_t column = ByteColumn(lineText, character);
    std::optional<Word> word = WordAt(lineText, column);
    if (f.view.analysis == nullptr || !word || InComment(lineText, column)) {
        f.refusal = "There is no name here to rename.";
        return f;
    }
    f.word = *word;
    f.name = NameAtPosition(f.view, lineText, line, column);
    f.info = f.view.analysis->Find(f.name);
    const MacroWord own = f.name.empty() ? MacroWordOf(f.view, line, f.word.text) : MacroWord{};
    if (own.kind == MacroWord::kLocal) {
        f.refusal = "'" + std::string(f.word.text) + "' is a local name of macro " + own.macro->name +
                    ": each expansion makes a name of its own from it, and those cannot be renamed.";
    } else if (own.kind == MacroWord::kParameter) {
        f.refusal = "'" + std::string(f.word.text) + "' is a parameter of macro " + own.macro->name +
                    ", not a name of the program.";
    } else if (f.info == nullptr) {
        f.refusal = api::IsKeyword(f.name) ? "'" + f.name + "' is a keyword of the assembler and cannot be renamed."
                                           : "'" + f.name + "' is not a name the assembly defines.";
    } else if (f.info->kind == api::NameKind::Predefined) {
        f.refusal = "'" + f.name + "' is predefined (by the command line or the processor level) and cannot be renamed.";
    } else if (f.info->generated) {
        f.refusal = "'" + f.name + "' is made by a macro expansion and cannot be renamed; rename the local name in the macro.";
    }
    // The word under the cursor is the name (a name the run recorded there
    // may be a longer word's part only in a malformed line).
    if (f.refusal.empty() && f.word.text != f.name) f.refusal = "There is no name here to rename.";
    return f;
}

bool IsIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.' || c == '?'; }

}  // namespace

namespace {

std::string NewNameRefusal(const api::Analysis& analysis, const std::string& name) {
    if (name.empty() || !IsIdentifierStart(name[0])) return "'" + name + "' is not a valid name: it must begin with a letter, '_', '.' or '?'.";
    for (char c : name)
        if (!IsNameCharacter(c)) return "'" + name + "' is not a valid name: it holds a character a name cannot hold.";
    if (name.size() > kMaxNameLength) return "'" + name + "' is not a valid name: it is longer than 31 characters.";
    if (api::IsKeyword(name)) return "'" + name + "' is a keyword of the assembler.";
    if (analysis.Find(name)) return "'" + name + "' is already defined.";
    return "";
}

}  // namespace

Answer PrepareRename(Workspace& w, const std::string& path, int line, int character) {
    Found f = NameFor(w, path, line, character);
    if (!f.refusal.empty()) return {Json(), f.refusal};
    const std::string text = w.TextOf(path);
    const std::string_view lineText = LineText(text, line);
    Json range = Json::MakeObject()
                     .Set("start", Json::MakeObject().Set("line", line).Set("character", Utf16Length(lineText, f.word.start)))
                     .Set("end", Json::MakeObject().Set("line", line).Set("character", Utf16Length(lineText, f.word.end)));
    return {Json::MakeObject().Set("range", std::move(range)).Set("placeholder", f.name), ""};
}

Answer Rename(Workspace& w, const std::string& path, int line, int character, const std::string& newName) {
    Found f = NameFor(w, path, line, character);
    if (!f.refusal.empty()) return {Json(), f.refusal};
    if (std::string why = NewNameRefusal(*f.view.analysis, newName); !why.empty()) return {Json(), why};
    std::vector<api::Site> sites;
    for (const api::Site& s : f.info->definitions) {
        if (s.length == 0) return {Json(), "'" + f.name + "' is defined where its text cannot be found (inside an expansion); rename it in the macro."};
        sites.push_back(s);
    }
    for (api::Site& s : f.view.analysis->References(f.name)) {
        // A use in a macro's body would become the macro's own parameter or
        // local name of that spelling, and no longer the program's name.
        if (const api::MacroInfo* macro = f.view.analysis->MacroAt(s.file, s.line)) {
            const Workspace::View body{f.view.analysis, f.view.sources, s.file};
            if (const MacroWord own = MacroWordOf(body, s.line - 1, newName); own.macro)
                return {Json(), "'" + newName + "' is a " + (own.kind == MacroWord::kParameter ? "parameter" : "local name") +
                                    " of macro " + macro->name + ", whose body uses '" + f.name + "'."};
        }
        sites.push_back(std::move(s));
    }
    // Each site once, by file, in order.
    std::set<std::tuple<std::string, int, int>> seen;
    std::map<std::string, Json::Array> edits;
    Locations locations(w, *f.view.sources);
    for (const api::Site& s : sites) {
        if (s.length != static_cast<int>(f.name.size())) continue;
        const std::string file = f.view.sources->PathOf(s.file);
        if (!seen.emplace(file, s.line, s.column).second) continue;
        // The text as it is now must hold the name there, as a whole word: a
        // file changed on the disk since the run, or a word the assembler
        // cut at 31 characters, would be broken by the edit.
        if (!HoldsName(locations.Line(file, s.line - 1), s.column, f.name))
            return {Json(), "'" + f.name + "' is not found where the assembly saw it at " + file + ":" + std::to_string(s.line) +
                                " (the file changed since, or the name is part of a longer word); rename refused."};
        edits[UriFromPath(file)].push_back(
            Json::MakeObject().Set("range", locations.Range(file, s.line, s.column, s.length)).Set("newText", newName));
    }
    Json changes = Json::MakeObject();
    for (auto& [uri, list] : edits) changes.Set(uri, Json(std::move(list)));
    return {Json::MakeObject().Set("changes", std::move(changes)), ""};
}

}  // namespace velk::lsp
