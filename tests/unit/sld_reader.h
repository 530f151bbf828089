// A reader of SLD files (version 1) as the debugger reads them, strict: it
// lists every rule a text breaks and gives the lines it holds, so that the
// tests can both check the form and look addresses up.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velk::test {

struct SldLine {
    std::string file;
    int line = 0;
    std::string defFile;  // empty: the source file
    int defLine = 0;      // 0: no macro involved
    int page = 0;
    long value = 0;
    char type = 0;
    std::string data;
};

struct SldText {
    std::vector<std::string> problems;  // empty when every rule holds
    std::vector<SldLine> lines;         // the lines that are not control lines
    std::vector<std::string> keywords;  // of the K control line
    // The trace line of each address.
    std::map<unsigned, SldLine> traces;
};

inline bool IsDecimal(const std::string& s, bool sign = false) {
    size_t i = sign && !s.empty() && s[0] == '-' ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

inline std::vector<std::string> SplitAt(const std::string& s, char c) {
    std::vector<std::string> parts(1);
    for (char x : s) {
        if (x == c) parts.emplace_back();
        else parts.back() += x;
    }
    return parts;
}

inline SldText ReadSld(const std::string& text) {
    SldText r;
    auto problem = [&](size_t number, const std::string& what) {
        r.problems.push_back("line " + std::to_string(number) + ": " + what);
    };
    if (text.empty() || text.back() != '\n') r.problems.push_back("the text does not end with LF");
    if (text.find('\r') != std::string::npos) r.problems.push_back("the text holds a CR");
    std::vector<std::string> lines = SplitAt(text, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() < 2 || lines[0] != "|SLD.data.version|1") problem(1, "not |SLD.data.version|1");
    if (lines.size() < 2 || lines[1] != "||K|KEYWORDS|WPMEM,LOGPOINT,ASSERTION") problem(2, "not the keyword line");
    bool layout = false;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string> f = SplitAt(lines[n], '|');
        if (f[0].empty()) {
            // Control lines: the header, keywords, the layout, comments.
            if (lines[n] == "||Z|pages.size:65536,pages.count:32,slots.count:1,slots.adr:0") layout = true;
            else if (f.size() >= 3 && f[1].empty() && f[2] == "Z") problem(n + 1, "another memory layout");
            if (n == 1 && f.size() == 5) r.keywords = SplitAt(f[4], ',');
            continue;
        }
        if (f.size() != 8) {
            problem(n + 1, std::to_string(f.size()) + " fields");
            continue;
        }
        SldLine l;
        l.file = f[0];
        const std::vector<std::string> place = SplitAt(f[1], ':');
        bool placeOk = place.size() <= 3;
        for (const std::string& p : place) placeOk = placeOk && IsDecimal(p) && std::stol(p) >= 1;
        if (!placeOk) problem(n + 1, "source line " + f[1]);
        else l.line = std::stoi(place[0]);
        l.defFile = f[2];
        if (!IsDecimal(f[3]) || !IsDecimal(f[4], true) || !IsDecimal(f[5], true)) {
            problem(n + 1, "a number field is no number");
            continue;
        }
        l.defLine = std::stoi(f[3]);
        l.page = std::stoi(f[4]);
        l.value = std::stol(f[5]);
        if (l.defLine == 0 && !l.defFile.empty()) problem(n + 1, "a definition file without a line");
        if (l.page < -1) problem(n + 1, "page below -1");
        if (f[6].size() != 1) problem(n + 1, "type " + f[6]);
        l.type = f[6].empty() ? 0 : f[6][0];
        l.data = f[7];
        const bool address = l.page == 0 && l.value >= 0 && l.value <= 0xFFFF;
        switch (l.type) {
            case 'T':
                if (!l.data.empty()) problem(n + 1, "a trace with data");
                if (!address) problem(n + 1, "a trace outside page 0");
                if (address && !r.traces.emplace(static_cast<unsigned>(l.value), l).second)
                    problem(n + 1, "a second trace at one address");
                break;
            case 'L': {
                const std::vector<std::string> d = SplitAt(l.data, ',');
                if (d.size() < 3 || d.size() > 4 || !d[0].empty() || d[1].empty() || !d[2].empty())
                    problem(n + 1, "label data " + l.data);
                const std::string trait = d.size() == 4 ? d[3] : "";
                if (!trait.empty() && trait[0] != '+') problem(n + 1, "trait " + trait);
                if ((trait == "+equ" || trait == "+macro") != (l.page == -1))
                    problem(n + 1, "page " + std::to_string(l.page) + " with trait " + trait);
                if (l.page == 0 && !address) problem(n + 1, "a label outside the address space");
                break;
            }
            case 'K':
                if (l.data.find("WPMEM") == std::string::npos && l.data.find("LOGPOINT") == std::string::npos &&
                    l.data.find("ASSERTION") == std::string::npos)
                    problem(n + 1, "a keyword line without a keyword");
                if (!address) problem(n + 1, "a keyword line outside page 0");
                break;
            default:
                problem(n + 1, "unknown type");
        }
        r.lines.push_back(l);
    }
    if (!layout) r.problems.push_back("no Z line");
    return r;
}

}  // namespace velk::test
