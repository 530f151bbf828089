// What the language server shows of a run, as one text: two runs whose
// texts are equal show an editor the same thing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "api/analysis.h"

namespace velk::test {

// Every field of the analysis, one item to a line (the run's console text,
// reports, files read and missing, names with their values, kinds and
// definitions, references in the order they were met, and each statement's
// place, address, segment, bytes, cycles, value and include), as far as an
// editor shows it: a statement's value only in the value form, its label
// only where it decides what is shown (a line with no value and no bytes),
// a macro's value not at all.
std::string AnalysisText(const api::Analysis& analysis);

// Analyses `mainFile` with `args` (as the command line takes them, without
// the source name) over `files`, which are held in memory under a folder
// that does not exist on disk, and renders it.
std::string AnalyseInMemory(const std::vector<std::string>& args, const std::string& mainFile,
                            const std::map<std::string, std::string>& files);

}  // namespace velk::test
