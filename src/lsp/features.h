// The answers to the editor's requests, each from the latest assembly of
// the document (or of the main file that includes it). Positions are LSP
// positions; every function answers null (or an empty list) where it knows
// nothing.
#pragma once

#include <string>
#include <vector>

#include "lsp/json.h"
#include "lsp/workspace.h"

namespace velk::lsp {

Json Hover(Workspace& w, const std::string& path, int line, int character);
Json Definition(Workspace& w, const std::string& path, int line, int character);
Json References(Workspace& w, const std::string& path, int line, int character, bool withDeclarations);
Json DocumentSymbols(Workspace& w, const std::string& path);
Json Completion(Workspace& w, const std::string& path, int line, int character);

// An answer or the reason a request is refused (shown to the user).
struct Answer {
    Json result;
    std::string refusal;
};

// Rename: the name at a position and its range, then the edits of every
// site of the run (definitions and uses, in every file it read).
Answer PrepareRename(Workspace& w, const std::string& path, int line, int character);
Answer Rename(Workspace& w, const std::string& path, int line, int character, const std::string& newName);
// The sites of the name at a position in this document (definitions as
// writes, uses as reads).
Json DocumentHighlight(Workspace& w, const std::string& path, int line, int character);
// The names of every run whose text contains `query` (ignoring case).
Json WorkspaceSymbols(Workspace& w, const std::string& query);
// Conditional blocks, macro bodies and structures.
Json FoldingRanges(Workspace& w, const std::string& path);
// The parameters of the macro invoked on the line, the one at the position
// active.
Json SignatureHelp(Workspace& w, const std::string& path, int line, int character);

// Semantic tokens: the legend's token types, and the whole document's tokens.
const std::vector<std::string>& SemanticTokenTypes();
Json SemanticTokens(Workspace& w, const std::string& path);

// Inlay hints after each statement of the lines [first, last]: nothing,
// its address, its address and bytes, or its address and cycle count.
enum class InlayHintKind { Off, Address, Bytes, Cycles };
InlayHintKind ParseInlayHints(const std::string& setting);
Json InlayHints(Workspace& w, const std::string& path, int first, int last, InlayHintKind kind);

// Quick fixes of the diagnostics of a range: "Change to Y" for an undefined
// label X when a defined name is one edit away.
Json CodeActions(Workspace& w, const std::string& path, const Json& diagnostics);

// Shared by the features: the LSP symbol kind of a kind of name.
int SymbolKindOf(api::NameKind kind);
// A symbol's value as the symbol listing shows it
// ("$0100 (256)").
std::string ValueText(int32_t value);
// A word of a macro definition's line (`line` from 0) that is one of the
// macro's parameters or local names.
struct MacroWord {
    const api::MacroInfo* macro = nullptr;
    enum Kind { kNone, kParameter, kLocal } kind = kNone;
};
MacroWord MacroWordOf(const Workspace::View& view, int line, std::string_view word);
// The name at a position: what the run recorded there, else the word
// unless it is a parameter or local name of the macro defined there ("").
std::string NameAtPosition(const Workspace::View& view, std::string_view lineText, int line, size_t column);

}  // namespace velk::lsp
