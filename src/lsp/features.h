// The answers to the editor's requests, each from the latest assembly of
// the document (or of the main file that includes it). Positions are LSP
// positions; every function answers null (or an empty list) where it knows
// nothing.
#pragma once

#include <string>

#include "lsp/json.h"
#include "lsp/workspace.h"

namespace velk::lsp {

Json Hover(Workspace& w, const std::string& path, int line, int character);
Json Definition(Workspace& w, const std::string& path, int line, int character);
Json References(Workspace& w, const std::string& path, int line, int character, bool withDeclarations);
Json DocumentSymbols(Workspace& w, const std::string& path);
Json Completion(Workspace& w, const std::string& path, int line, int character);

// Shared by the features: a symbol's value as the symbol listing shows it
// ("$0100 (256)").
std::string ValueText(int32_t value);
// The name at a position: what the run recorded there, else the word.
std::string NameAtPosition(const Workspace::View& view, std::string_view lineText, int line, size_t column);

}  // namespace velk::lsp
