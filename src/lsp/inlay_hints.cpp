// Inlay hints: after each statement that produced something, its address,
// and as chosen its bytes or its cycle count, as the listing shows them.
#include <cstdio>

#include "lsp/features.h"
#include "lsp/text_position.h"

namespace velk::lsp {

namespace {

std::string Hex4(int32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value) & 0xFFFFu);
    return text;
}

std::string HintText(const api::StatementInfo& s, InlayHintKind kind) {
    std::string text = Hex4(s.address);
    if (kind == InlayHintKind::Bytes && s.byteCount > 0) {
        if (s.unresolved) return text + ": ?";
        text += ":";
        for (uint8_t b : s.bytes) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", b);
            text += hex;
        }
        if (s.byteCount > static_cast<int>(s.bytes.size())) text += " ... (" + std::to_string(s.byteCount) + " bytes)";
    } else if (kind == InlayHintKind::Cycles && s.cycles != 0) {
        text += s.cycles == 99 ? " [  ]" : " [" + std::to_string(s.cycles) + "]";
    }
    return text;
}

}  // namespace

InlayHintKind ParseInlayHints(const std::string& setting) {
    if (setting == "address") return InlayHintKind::Address;
    if (setting == "bytes") return InlayHintKind::Bytes;
    if (setting == "cycles") return InlayHintKind::Cycles;
    return InlayHintKind::Off;
}

Json InlayHints(Workspace& w, const std::string& path, int first, int last, InlayHintKind kind) {
    const Workspace::View view = w.ViewOf(path);
    if (kind == InlayHintKind::Off || view.analysis == nullptr) return Json::MakeArray();
    const std::string text = w.TextOf(path);
    const LineTable lines(text);
    last = std::min(last, lines.Count() - 1);
    Json::Array out;
    int shownLine = -1;
    for (const api::StatementInfo& s : view.analysis->statements) {
        const int line = s.line - 1;
        // One hint a line: its first statement (an expansion's first line).
        if (*s.file != view.name || line < first || line > last || line == shownLine) continue;
        if (s.valueForm || (s.byteCount == 0 && !s.hasLabel && s.cycles == 0) || s.segment == 2) continue;
        shownLine = line;
        const std::string_view lineText = lines.Line(line);
        out.push_back(Json::MakeObject()
                          .Set("position", Json::MakeObject().Set("line", line).Set("character", Utf16Length(lineText, lineText.size())))
                          .Set("label", HintText(s, kind))
                          .Set("paddingLeft", true));
    }
    return Json(std::move(out));
}

}  // namespace velk::lsp
