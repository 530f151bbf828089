// Sites of the analysis (byte columns of the files a run names) as LSP
// locations and ranges, reading each file's text once.
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "api/analysis.h"
#include "lsp/json.h"
#include "lsp/text_position.h"
#include "lsp/uri.h"
#include "lsp/workspace.h"

namespace velk::lsp {

// Turns sites (byte columns of named files) into LSP locations, reading
// each file's text once.
class Locations {
public:
    Locations(Workspace& w, const api::Sources& sources) : w_(w), sources_(sources) {}

    // Line `line` (from 1), bytes [column, column + length), or the whole
    // line when length is 0.
    Json Range(const std::string& path, int line, int column, int length) {
        const std::string_view text = Line(path, line - 1);
        auto at = [&](size_t bytes) {
            return Json::MakeObject().Set("line", std::max(line - 1, 0)).Set("character", Utf16Length(text, bytes));
        };
        const size_t from = static_cast<size_t>(std::max(column, 0));
        const size_t to = length > 0 ? from + static_cast<size_t>(length) : text.size();
        return Json::MakeObject().Set("start", at(length > 0 ? from : 0)).Set("end", at(to));
    }
    Json Location(const api::Site& site) {
        const std::string path = sources_.PathOf(site.file);
        return Json::MakeObject().Set("uri", UriFromPath(path)).Set("range", Range(path, site.line, site.column, site.length));
    }

    // Line `line` (from 0) of the file at `path`.
    std::string_view Line(const std::string& path, int line) {
        auto it = tables_.find(path);
        if (it == tables_.end()) {
            texts_[path] = w_.TextOf(path);
            it = tables_.emplace(path, LineTable(texts_[path])).first;
        }
        return it->second.Line(line);
    }
    int LineCount(const std::string& path) {
        Line(path, 0);
        return tables_.at(path).Count();
    }

private:
    Workspace& w_;
    const api::Sources& sources_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, LineTable> tables_;
};

}  // namespace velk::lsp
