// Completion: where a mnemonic stands, the mnemonics of the configured level,
// the directives and the macros; where operands stand, the level's registers
// and conditions and the names the latest assembly defined (not those made
// by expansions). Nothing in the label column, a comment or a string (an
// include's file name among them).
#include <set>

#include "lsp/features.h"
#include "lsp/source_words.h"
#include "lsp/text_position.h"

namespace velk::lsp {

namespace {

constexpr size_t kMaxNames = 2000;

// LSP completion item kinds.
constexpr int kFunction = 3, kVariable = 6, kKeyword = 14, kConstant = 21, kEnumMember = 20, kReference = 18;

bool StartsWith(std::string_view word, std::string_view prefix) {
    if (prefix.size() > word.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = word[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
        if (a != b) return false;
    }
    return true;
}

class Items {
public:
    explicit Items(std::string_view prefix) : prefix_(prefix) {}
    bool Add(const std::string& label, int kind, const std::string& detail) {
        if (!StartsWith(label, prefix_) || !seen_.insert(label).second) return false;
        items_.push_back(Json::MakeObject().Set("label", label).Set("kind", kind).Set("detail", detail));
        return true;
    }
    Json Done(bool incomplete) {
        return Json::MakeObject().Set("isIncomplete", incomplete).Set("items", Json(std::move(items_)));
    }

private:
    std::string_view prefix_;
    std::set<std::string> seen_;
    Json::Array items_;
};

// Whether the end of `prefix` lies between quotes: a ';' put there would
// not start a comment (the prefix has none of its own).
bool InsideString(std::string_view prefix) {
    return CommentStart(std::string(prefix) + ";") != prefix.size();
}

int NameItemKind(api::NameKind kind) {
    switch (kind) {
    case api::NameKind::Label: return kReference;
    case api::NameKind::Macro: return kFunction;
    default: return kConstant;
    }
}

}  // namespace

Json Completion(Workspace& w, const std::string& path, int line, int character) {
    const Workspace::View view = w.ViewOf(path);
    const std::string text = w.TextOf(path);
    const std::string_view lineText = LineText(text, line);
    const size_t column = ByteColumn(lineText, character);
    const std::string_view before = lineText.substr(0, column);
    if (CommentStart(lineText) < column || InsideString(before)) return Items("").Done(false);
    size_t wordStart = column;
    while (wordStart > 0 && IsNameCharacter(before[wordStart - 1])) --wordStart;
    Items items(before.substr(wordStart));
    const StatementParts parts = SplitStatement(before);
    // The first column holds a label being written: no mnemonic goes there.
    if (wordStart == 0) return items.Done(false);
    const int level = view.analysis ? view.analysis->level : 0;
    const api::Vocabulary& words = w.VocabularyFor(level);
    bool incomplete = false;
    size_t names = 0;
    if (parts.operands == std::string_view::npos) {
        for (const std::string& m : words.mnemonics) items.Add(m, kKeyword, "instruction");
        for (const std::string& d : words.directives) items.Add(d, kKeyword, "directive");
        if (view.analysis)
            for (const api::NameInfo& n : view.analysis->names)
                if (n.kind == api::NameKind::Macro) items.Add(n.name, kFunction, "macro");
        return items.Done(false);
    }
    for (const std::string& r : words.registers) items.Add(r, kVariable, "register");
    for (const std::string& c : words.conditions) items.Add(c, kEnumMember, "condition");
    if (view.analysis) {
        for (const api::NameInfo& n : view.analysis->names) {
            if (n.kind == api::NameKind::Macro || n.generated) continue;
            if (names == kMaxNames) {
                incomplete = true;
                break;
            }
            if (items.Add(n.name, NameItemKind(n.kind), std::string(api::NameKindText(n.kind)) + " " + ValueText(n.value)))
                ++names;
        }
    }
    return items.Done(incomplete);
}

}  // namespace velk::lsp
