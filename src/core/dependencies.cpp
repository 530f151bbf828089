#include "core/dependencies.h"

#include "core/assembler.h"
#include "core/text_case.h"

namespace velk {

void NoteRead(Assembler& a, const std::string& name) {
    Dependencies& d = a.deps;
    if (a.opt.depsFileName.empty() || !d.seen.insert(name).second) return;
    d.read.push_back(name);
}

std::string MakeQuoted(const std::string& name) {
    std::string quoted;
    quoted.reserve(name.size() + 8);
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == ' ' || c == '\t') {
            // The backslashes before a blank are doubled, so that they stay
            // backslashes and the blank is the one escaped.
            for (size_t j = i; j > 0 && name[j - 1] == '\\'; --j) quoted += '\\';
            quoted += '\\';
        } else if (c == '#') {
            quoted += '\\';
        } else if (c == '$') {
            quoted += '$';
        }
        quoted += c;
    }
    return quoted;
}

int WriteDependencies(Assembler& a) {
    const Options& o = a.opt;
    std::vector<std::string> targets;
    if (AsciiLower(o.binFileName) != "nul") targets.push_back(o.binFileName);
    if (a.lst.ToFile()) targets.push_back(o.listFileName);
    if (o.debugInfo) targets.push_back(o.debugName);
    for (const std::string* name : AddedOutputNames(o)) targets.push_back(*name);

    std::string text;
    size_t column = 0;
    auto add = [&](const std::string& word) {
        if (column > 0 && column + word.size() > 76) {
            text += " \\\n ";
            column = 1;
        }
        if (column > 0) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
    };
    for (const std::string& target : targets) add(MakeQuoted(target));
    if (!targets.empty()) {
        text += ':';
        ++column;
        for (const std::string& name : a.deps.read) add(MakeQuoted(name));
        text += '\n';
    }
    for (const std::string& name : a.deps.read) {
        text += '\n';
        text += MakeQuoted(name);
        text += ":\n";
    }

    std::unique_ptr<OutputFile> file = a.fs.Create(o.depsFileName);
    if (!file || !file->Write(text.data(), text.size()) || !file->Close()) {
        a.Printf("Can't create output file %s.\n", o.depsFileName.c_str());
        return 2;
    }
    return 0;
}

}  // namespace velk
