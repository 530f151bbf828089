// Folding ranges and signature help, read from the document's text the way
// the assembler reads its statements: conditional blocks (if ... endif),
// macro bodies (name macro ... endm) and structures (struct ... end struct);
// the parameters of the macro a line invokes.
#include <string>
#include <vector>

#include "lsp/features.h"
#include "lsp/source_words.h"
#include "lsp/text_position.h"

namespace velk::lsp {

namespace {

std::string Lower(std::string_view word) {
    std::string out(word);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// A word as the keyword table reads it: the keywords are lower case, and
// with -i words of any case match them.
std::string AsKeyword(std::string_view word, bool ignoreCase) { return ignoreCase ? Lower(word) : std::string(word); }

Json Fold(int start, int end, const char* kind) {
    Json range = Json::MakeObject().Set("startLine", start).Set("endLine", end);
    if (kind) range.Set("kind", kind);
    return range;
}

}  // namespace

Json FoldingRanges(Workspace& w, const std::string& path) {
    const std::string text = w.TextOf(path);
    const LineTable lines(text);
    // Without a run, any case is taken for a keyword.
    const Workspace::View view = w.ViewOf(path);
    const bool ignoreCase = view.analysis == nullptr || view.analysis->ignoreCase;
    Json::Array out;
    std::vector<int> conditions;  // the open if (or else) lines
    int macro = -1, structure = -1;
    // A block folds from its first line to the line before its end, which
    // stays in view.
    auto close = [&](int start, int end) {
        if (end - 1 > start) out.push_back(Fold(start, end - 1, "region"));
    };
    for (int i = 0; i < lines.Count(); ++i) {
        const StatementParts parts = SplitStatement(lines.Line(i));
        const std::string keyword = parts.mnemonic ? AsKeyword(parts.mnemonic->text, ignoreCase) : "";
        if (macro >= 0) {
            // A body is text until the line whose first word is endm (after
            // a label it is not the end): nothing in it opens a block.
            const std::optional<Word>& first = parts.label ? parts.label : parts.mnemonic;
            if (first && AsKeyword(first->text, ignoreCase) == "endm") {
                close(macro, i);
                macro = -1;
            }
            continue;
        }
        if (structure >= 0) {
            const std::string_view line = lines.Line(i);
            const std::optional<Word> closing =
                parts.operands == std::string_view::npos ? std::nullopt : WordAt(line.substr(0, CommentStart(line)), parts.operands);
            if (keyword == "end" && closing && closing->start == parts.operands && AsKeyword(closing->text, ignoreCase) == "struct") {
                close(structure, i);
                structure = -1;
            }
            continue;
        }
        if (keyword == "macro" && parts.label) macro = i;
        else if (keyword == "struct") structure = i;
        else if (keyword == "if") conditions.push_back(i);
        else if (keyword == "else" && !conditions.empty()) {
            close(conditions.back(), i);
            conditions.back() = i;
        } else if (keyword == "endif" && !conditions.empty()) {
            close(conditions.back(), i);
            conditions.pop_back();
        }
    }
    return Json(std::move(out));
}

Json SignatureHelp(Workspace& w, const std::string& path, int line, int character) {
    const Workspace::View view = w.ViewOf(path);
    if (view.analysis == nullptr) return Json();
    const std::string text = w.TextOf(path);
    const std::string_view lineText = LineText(text, line);
    const size_t column = ByteColumn(lineText, character);
    const StatementParts parts = SplitStatement(lineText);
    if (!parts.mnemonic || column < parts.mnemonic->end || InComment(lineText, column)) return Json();
    const api::NameInfo* n = view.analysis->Find(parts.mnemonic->text);
    if (n == nullptr || n->kind != api::NameKind::Macro) return Json();
    const api::MacroInfo* macro = nullptr;
    for (const api::MacroInfo& m : view.analysis->macros)
        if (m.name == n->name) macro = &m;  // the last definition is the one expanded
    if (macro == nullptr) return Json();
    // The argument under the position: commas outside quotes and
    // parentheses separate them, as the invocation collects them.
    const int active = static_cast<int>(SeparatingCommas(lineText, parts.mnemonic->end, column).size());
    std::string label = macro->name;
    Json::Array parameters;
    for (size_t i = 0; i < macro->parameters.size(); ++i) {
        label += i == 0 ? " " : ", ";
        const int start = static_cast<int>(label.size());
        label += macro->parameters[i];
        parameters.push_back(Json::MakeObject().Set(
            "label", Json(Json::Array{Json(start), Json(static_cast<int>(label.size()))})));
    }
    Json signature = Json::MakeObject()
                         .Set("label", label)
                         .Set("documentation", "macro defined at " + view.sources->PathOf(macro->file) + ":" +
                                                   std::to_string(macro->line))
                         .Set("parameters", Json(std::move(parameters)));
    return Json::MakeObject()
        .Set("signatures", Json(Json::Array{std::move(signature)}))
        .Set("activeSignature", 0)
        .Set("activeParameter", active);
}

}  // namespace velk::lsp
