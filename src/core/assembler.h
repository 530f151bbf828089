// The run context: one object owns every component's state, so that a run
// can be repeated in-process and two runs never see each other.
#pragma once

#include <span>

#include "core/analysis_observer.h"
#include "core/char_map.h"
#include "core/conditions.h"
#include "core/console.h"
#include "core/debug_info.h"
#include "core/dependencies.h"
#include "core/diagnostics.h"
#include "core/directives.h"
#include "core/file_system.h"
#include "core/listing.h"
#include "core/memory_image.h"
#include "core/options.h"
#include "core/profile.h"
#include "core/source_stack.h"
#include "core/statement_reads.h"
#include "core/statement_state.h"
#include "core/symbols.h"
#include "core/value_stack.h"
#include "i80/target.h"

namespace velk {

class Assembler {
public:
    Assembler(const Profile& p, Console& c, FileSystem& f) : profile(p), console(c), fs(f) {}
    Assembler(const Assembler&) = delete;
    Assembler& operator=(const Assembler&) = delete;

    const Profile& profile;
    Console& console;
    FileSystem& fs;

    int Pass = 0;
    int32_t CPUID = 0;

    Options opt;
    Diagnostics diag;
    SourceStack src;
    ValueStack vs;
    Symbols sym;
    MemoryImage mem;
    ListingState lst;
    DebugInfo dbg;
    DirectiveState dir;
    StatementState st;
    ConditionState cond;
    CharacterMap chars;
    // The target's own state (the scanner's and its statements'), which the
    // target reaches through i80::Target.
    class TargetRoom {
    public:
        TargetRoom() { i80::MakeTargetState(bytes); }
        ~TargetRoom() { i80::DestroyTargetState(bytes); }
        TargetRoom(const TargetRoom&) = delete;
        TargetRoom& operator=(const TargetRoom&) = delete;
        alignas(i80::kTargetStateAlign) unsigned char bytes[i80::kTargetStateSize];
    } target;
    Dependencies deps;
    // What the statement at hand read that pass 2 may see otherwise.
    StatementReads reads;
    // Set only by an analysis of the run; null for the programs.
    AnalysisObserver* observer = nullptr;

    // Convenience: printf to standard output.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Prints to standard output and, when the listing is a file, into it too.
    void Both(const char* text);
};

// Runs the assembler with the arguments (without the program name); returns
// the exit code.
int run(const Profile& profile, std::span<const char* const> args, Console& console, FileSystem& fs);
// The same on a context the caller made (and may set up and inspect).
int run(Assembler& a, std::span<const char* const> args);

}  // namespace velk
