// --deps=FILE: the files a run read, kept in the order first read, and the
// make rules written from them once the run ends.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace velk {

class Assembler;

struct Dependencies {
    std::vector<std::string> read;  // sources and includes, each once
    std::unordered_set<std::string> seen;
    bool started = false;           // the source was found and the files opened
};

// Notes a file the run has read (a source or any include), when rules are
// asked for.
void NoteRead(Assembler& a, const std::string& name);

// Writes the rules of --deps: the files the run writes depend on every file
// it read, and each of those gets an empty rule of its own, so that make
// goes on when one is deleted. Written whether or not the assembly had
// errors; returns 2 (after the message) when the file cannot be written.
int WriteDependencies(Assembler& a);

// A name as a make rule needs it: blanks and '#' escaped, '$' doubled.
std::string MakeQuoted(const std::string& name);

}  // namespace velk
