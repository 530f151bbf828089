// Hover: a name's value, kind and definition; a statement's address, bytes
// and cycles as the listing with -c shows them; an include's file.
#include <cinttypes>
#include <cstdio>

#include "lsp/features.h"
#include "lsp/source_words.h"
#include "lsp/text_position.h"

namespace velk::lsp {

namespace {

std::string Hex(const char* format, uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// The cycle field of the -c listing: " [nn]", " [  ]" for no fixed count,
// nothing for none.
std::string CycleField(int cycles) {
    if (cycles == 0) return "";
    if (cycles == 99) return "  [  ]";
    char text[16];
    std::snprintf(text, sizeof text, "  [%2d]", cycles);
    return text;
}

std::string StatementLine(const api::StatementInfo& s) {
    std::string line = s.expansion ? "> " : "";
    if (s.valueForm) {
        const bool shortForm = s.value >= -32768 && s.value <= 65535;
        line += shortForm ? Hex("%04x", static_cast<uint32_t>(s.value) & 0xFFFF) : Hex("%08x", static_cast<uint32_t>(s.value));
        line += " =";
    } else if (s.byteCount > 0 || s.hasLabel) {
        line += Hex("%04x", static_cast<uint32_t>(s.address) & 0xFFFF);
        line += s.segment == 2 ? " =" : " :";
        if (s.unresolved && s.byteCount > 0) {
            // Pass 1 stopped at an error: the bytes hold placeholders for
            // names it had no value for.
            line += " (" + std::to_string(s.byteCount) + (s.byteCount == 1 ? " byte" : " bytes") +
                    ", not known until pass 2)";
        } else {
            for (uint8_t b : s.bytes) line += Hex(" %02x", b);
            if (s.byteCount > static_cast<int>(s.bytes.size())) line += " ... (" + std::to_string(s.byteCount) + " bytes)";
        }
    } else if (s.cycles == 0 && !s.expansion) {
        return "";
    }
    line += CycleField(s.cycles);
    if (s.expansion) line += "    " + s.text;
    if (s.more) line += "\n> ...";
    return line;
}

Json MarkdownHover(const std::string& text, int line, size_t from, size_t to, std::string_view lineText) {
    Json range = Json::MakeObject()
                     .Set("start", Json::MakeObject().Set("line", line).Set("character", Utf16Length(lineText, from)))
                     .Set("end", Json::MakeObject().Set("line", line).Set("character", Utf16Length(lineText, to)));
    return Json::MakeObject()
        .Set("contents", Json::MakeObject().Set("kind", "markdown").Set("value", text))
        .Set("range", std::move(range));
}

std::string NameHover(const api::NameInfo& n, const api::Sources& sources) {
    std::string text = "```\n" + n.name + "\n```\n" + api::NameKindText(n.kind);
    if (n.kind != api::NameKind::Macro) text += ", value " + ValueText(n.value);
    if (n.definitions.empty()) {
        text += n.kind == api::NameKind::Predefined ? "\n\ndefined by the command line or the processor level" : "";
    } else {
        const api::Site& d = n.definitions.front();
        text += "\n\ndefined at " + sources.PathOf(d.file) + ":" + std::to_string(d.line);
        if (n.definitions.size() > 1) text += " (and " + std::to_string(n.definitions.size() - 1) + " more)";
    }
    return text;
}

}  // namespace

std::string ValueText(int32_t value) {
    const bool shortForm = value >= -32768 && value <= 65535;
    std::string text = shortForm ? Hex("$%04x", static_cast<uint32_t>(value) & 0xFFFF) : Hex("$%08x", static_cast<uint32_t>(value));
    return text + " (" + std::to_string(value) + ")";
}

Json Hover(Workspace& w, const std::string& path, int line, int character) {
    const Workspace::View view = w.ViewOf(path);
    if (view.analysis == nullptr) return Json();
    const std::string text = w.TextOf(path);
    const std::string_view lineText = LineText(text, line);
    const size_t column = ByteColumn(lineText, character);
    if (InComment(lineText, column)) return Json();
    const std::vector<const api::StatementInfo*> statements = view.analysis->StatementsAt(view.name, line + 1);
    if (std::optional<Word> include = IncludeName(lineText, view.analysis->ignoreCase)) {
        if (column >= include->start && column <= include->end) {
            for (const api::StatementInfo* s : statements) {
                if (s->include.empty()) continue;
                return MarkdownHover("```\n" + view.sources->PathOf(s->include) + "\n```", line, include->start,
                                     include->end, lineText);
            }
        }
    }
    if (std::optional<Word> word = WordAt(lineText, column)) {
        const std::string name = NameAtPosition(view, lineText, line, column);
        if (const api::NameInfo* n = view.analysis->Find(name))
            return MarkdownHover(NameHover(*n, *view.sources), line, word->start, word->end, lineText);
    }
    std::string body;
    for (const api::StatementInfo* s : statements) {
        const std::string shown = StatementLine(*s);
        if (!shown.empty()) body += shown + "\n";
    }
    if (body.empty()) return Json();
    return MarkdownHover("```\n" + body + "```", line, 0, lineText.size(), lineText);
}

}  // namespace velk::lsp
