#include "support/analysis_text.h"

#include <cstdio>

namespace velk::test {

namespace {

// A string on one line: control characters, quotes and backslashes escaped.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string SiteText(const api::Site& s) {
    return Quoted(s.file) + ":" + std::to_string(s.line) + ":" + std::to_string(s.column) + "+" +
           std::to_string(s.length);
}

std::string Hex(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return text;
}

const char* SegmentText(int segment) {
    switch (segment) {
    case 0: return "code";
    case 1: return "data";
    case 2: return "bss";
    }
    return "segment?";
}

}  // namespace

std::string AnalysisText(const api::Analysis& a) {
    std::string t;
    t += "exit " + std::to_string(a.exitCode) + "\n";
    t += "level " + std::to_string(a.level) + (a.ignoreCase ? " ignore-case\n" : "\n");
    // The console line by line, so that a difference shows the line.
    size_t at = 0;
    while (at < a.console.size()) {
        size_t end = a.console.find('\n', at);
        if (end == std::string::npos) end = a.console.size();
        t += "console " + Quoted(a.console.substr(at, end - at)) + (end < a.console.size() ? "\n" : " (no line end)\n");
        at = end + 1;
    }
    for (const DiagnosticRecord& d : a.diagnostics) {
        t += std::string(d.warning ? "warning " : "error ") + Quoted(d.file) + ":" + std::to_string(d.line) +
             " pass " + std::to_string(d.pass) + " number " + std::to_string(d.number);
        if (!d.macro.empty()) t += " macro " + Quoted(d.macro);
        t += " " + Quoted(d.text) + "\n";
    }
    for (const std::string& f : a.files) t += "file " + Quoted(f) + "\n";
    for (const std::string& f : a.missing) t += "missing " + Quoted(f) + "\n";
    for (const api::NameInfo& n : a.names) {
        // A macro's value is not shown.
        t += "name " + Quoted(n.name) + " " + api::NameKindText(n.kind);
        t += n.kind == api::NameKind::Macro ? "\n" : " " + Hex(n.value) + "\n";
        for (const api::Site& s : n.definitions) t += "  defined " + SiteText(s) + "\n";
    }
    for (const auto& [name, site] : a.references) t += "reference " + Quoted(name) + " " + SiteText(site) + "\n";
    for (const api::StatementInfo& s : a.statements) {
        t += "statement " + Quoted(*s.file) + ":" + std::to_string(s.line) + " " + SegmentText(s.segment) + " " +
             Hex(s.address) + " count " + std::to_string(s.byteCount) + " bytes";
        for (uint8_t b : s.bytes) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", b);
            t += hex;
        }
        t += " cycles " + std::to_string(s.cycles);
        if (s.valueForm) t += " value " + Hex(s.value);
        if (s.hasLabel) t += " label";
        if (!s.include.empty()) t += " include " + Quoted(s.include);
        if (s.expansion) t += " expansion " + Quoted(s.text);
        if (s.more) t += " more";
        t += "\n";
    }
    return t;
}

std::string AnalyseInMemory(const std::vector<std::string>& args, const std::string& mainFile,
                            const std::map<std::string, std::string>& files) {
    api::Sources sources;
    sources.base = "/nonexistent-velk-test";
    for (const auto& [name, text] : files) sources.documents[sources.PathOf(name)] = text;
    return AnalysisText(api::Analyse(args, mainFile, sources));
}

}  // namespace velk::test
