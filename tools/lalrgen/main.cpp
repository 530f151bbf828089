// lalrgen: reads a grammar file, builds its LALR(1) tables and writes them as
// a C++ source file, together with a text report. With --expect-* options
// it fails (exit status 1, no source written) when the state count or the
// conflict counts differ from the expected ones.
//
//   lalrgen GRAMMAR --output FILE.cpp [--report FILE] [--include HEADER]
//           [--name NAMESPACE::TABLE] [--expect-states N] [--expect-rr N]
//           [--expect-sr N]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "automaton.h"
#include "emit.h"
#include "grammar.h"
#include "tables.h"

namespace {

// Runs the generator from command line to output files: parse the options, read the grammar, build
// the automaton and then the tables from it, write the report, compare the counts, and write the
// source last. Options carries the paths, the names used in the generated code and the expected
// counts, where -1 means no check was requested. Exit status 2 stands for bad usage, an unreadable
// grammar or a file that cannot be written, and 1 for a count mismatch or tables that exceed the
// layout limits.
struct Options {
    std::string grammar, output, report;
    lalrgen::OutputNames names;
    long expectStates = -1, expectRr = -1, expectSr = -1;
};

// Accepts a value only if the number uses up the whole text: "12x" stops at the x and is refused,
// and so is an empty string. Negative values are refused too, which keeps -1 free to mean unset.
bool ParseCount(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 0;
}

// Takes one grammar path, anywhere among the options, and every option needs a value. A repeated
// option overrides the earlier one.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        // Only a leading "--" makes an option; a second plain argument is an error.
        if (arg.rfind("--", 0) != 0) {
            if (!options.grammar.empty()) return false;
            options.grammar = arg;
            continue;
        }
        if (!hasValue) return false;
        const char* value = argv[++i];
        if (arg == "--output") options.output = value;
        else if (arg == "--report") options.report = value;
        else if (arg == "--include") options.names.header = value;
        else if (arg == "--name") options.names.table = value;
        else if (arg == "--expect-states") { if (!ParseCount(value, options.expectStates)) return false; }
        else if (arg == "--expect-rr") { if (!ParseCount(value, options.expectRr)) return false; }
        else if (arg == "--expect-sr") { if (!ParseCount(value, options.expectSr)) return false; }
        else return false;
    }
    return !options.grammar.empty() && !options.output.empty();
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffered data, so a write that fails only at this point still shows in
    // the stream state tested next.
    out.close();
    return static_cast<bool>(out);
}

// Passes when no count was expected; otherwise a difference is printed and returned as false.
bool Matches(const char* what, long expected, long actual) {
    if (expected < 0 || expected == actual) return true;
    std::cerr << "lalrgen: expected " << expected << " " << what << ", found "
              << actual << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: lalrgen GRAMMAR --output FILE.cpp [--report FILE]"
                     " [--include HEADER] [--name NS::TABLE]"
                     " [--expect-states N] [--expect-rr N] [--expect-sr N]\n";
        return 2;
    }
    std::string text, error, source;
    lalrgen::Grammar grammar;
    if (!ReadFile(options.grammar, text)) {
        std::cerr << "lalrgen: cannot read " << options.grammar << "\n";
        return 2;
    }
    if (!lalrgen::ReadGrammar(text, grammar, error)) {
        std::cerr << options.grammar << ": " << error << "\n";
        return 2;
    }
    lalrgen::Automaton automaton = lalrgen::BuildAutomaton(grammar);
    lalrgen::Tables tables = lalrgen::BuildTables(grammar, automaton);
    // Written before the counts are compared, so that the report is there to explain a mismatch.
    if (!options.report.empty() &&
        !WriteFile(options.report,
                   lalrgen::EmitReport(grammar, automaton, tables))) {
        std::cerr << "lalrgen: cannot write " << options.report << "\n";
        return 2;
    }
    bool ok = Matches("states", options.expectStates,
                      static_cast<long>(automaton.states.size()));
    // The call stands before `&& ok` so that it runs even after an earlier mismatch, and one run
    // prints all differing counts.
    ok = Matches("reduce-reduce conflicts", options.expectRr,
                 tables.reduceReduce) && ok;
    ok = Matches("shift-reduce conflicts", options.expectSr,
                 tables.shiftReduce) && ok;
    // Only the file name goes into the generated header comment, so the output does not vary with
    // the directory given on the command line.
    options.names.grammarFile =
        std::filesystem::path(options.grammar).filename().string();
    // Skipped after a mismatch; its own failure means a number did not fit the table layout.
    if (ok && !lalrgen::EmitSource(grammar, tables, options.names, source, error)) {
        std::cerr << "lalrgen: " << error << "\n";
        ok = false;
    }
    if (!ok) {
        // Leave no stale tables behind, so the build retries the generator.
        std::error_code ignored;
        // The error_code overload reports failure without throwing, and a file that does not exist
        // is no error.
        std::filesystem::remove(options.output, ignored);
        if (!options.report.empty())
            std::cerr << "lalrgen: see " << options.report << "\n";
        return 1;
    }
    if (!WriteFile(options.output, source)) {
        std::cerr << "lalrgen: cannot write " << options.output << "\n";
        return 2;
    }
    return 0;
}
