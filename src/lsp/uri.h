// file: URIs and the paths they name.
#pragma once

#include <optional>
#include <string>

namespace velk::lsp {

// The path of a file: URI ("file:///a%20b/c.asm" -> "/a b/c.asm"); nothing
// for another scheme or a malformed escape.
std::optional<std::string> PathFromUri(const std::string& uri);
// The file: URI of an absolute path, with every byte outside the unreserved
// set and "/" escaped.
std::string UriFromPath(const std::string& path);

}  // namespace velk::lsp
