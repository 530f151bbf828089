#include "core/assembler.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "core/error_numbers.h"
#include "core/machine_files.h"
#include "core/output_writers.h"
#include "core/sld_file.h"
#include "core/text_case.h"
#include "i80/target.h"

namespace velk {

void Assembler::Printf(const char* format, ...) {
    std::string text;
    va_list args;
    va_start(args, format);
    VAppendF(text, format, args);
    va_end(args);
    console.Out(text);
}

void Assembler::Both(const char* text) {
    console.Out(text);
    if (lst.ToFile()) lst.outFile->Write(text);
}

namespace {

bool IsSeparator(const Assembler& a, char c) { return std::strchr(a.profile.separators, c) != nullptr && c; }

// The name without its extension: the backward scan stops at a directory
// separator and never looks at the first character.
std::string RemoveExtension(const Assembler& a, const std::string& name) {
    for (size_t i = name.size(); i-- > 1;) {
        if (IsSeparator(a, name[i])) break;
        if (name[i] == '.') return name.substr(0, i);
    }
    return name;
}

std::string BaseName(const Assembler& a, const std::string& name) {
    for (size_t i = name.size(); i-- > 0;) {
        if (IsSeparator(a, name[i])) return name.substr(i + 1);
    }
    return name;
}

// The name the default listing, output and debug names are made from. velk-dos
// writes its files in lower case beside the source: the file's own name is
// lower-cased, its directories keep the spelling under which they exist. A
// source that is no regular file (a pipe, /dev/stdin, a device) gives its
// files to the current directory, named after the last part of its name,
// as no file belongs beside a device.
std::string NameToDerive(Assembler& a) {
    const Options& o = a.opt;
    const std::string base = BaseName(a, o.sourceName);
    const bool beside = a.fs.Kind(o.sourceName) == PathKind::Regular;
    if (!a.profile.lowerCaseNames) return beside ? o.mainFileName : BaseName(a, o.mainFileName);
    const std::string dir = beside ? o.sourceName.substr(0, o.sourceName.size() - base.size()) : "";
    return dir + AsciiLower(base);
}

class Run {
public:
    explicit Run(Assembler& a) : a_(a) {}
    // The observer the run found is back in place once it ends.
    ~Run() {
        if (sld_) a_.observer = sld_->Next();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    int Execute(std::span<const char* const> args);

private:
    void CannotCreate(const std::string& name) {
        a_.Printf("Can't create output file %s.\n", name.c_str());
        ExitRun(2);
    }
    bool FindSource();
    void SettleNames();
    void RefuseSourceAsOutput();
    void RefuseLongNames();
    void OpenFiles();
    void StartUp();
    void WriteOutputs();
    void Pass1();
    void Pass2();
    void RefuseChangedSources();
    void ResetPass();
    void ToListing(const std::string& text) {
        if (a_.lst.ToFile()) a_.lst.outFile->Write(text);
    }
    int Size() const { return a_.mem.MemSize != 0 ? a_.mem.MemSize : 65536; }

    Assembler& a_;
    const size_t nameSize_ = static_cast<size_t>(a_.profile.maxFileName) + 1;
    // Watches the run for --sld; null without it.
    std::unique_ptr<SldCollector> sld_;
};

bool Run::FindSource() {
    Options& o = a_.opt;
    if (FileExists(a_, o.mainFileName)) return true;
    std::string base = o.mainFileName;
    if (base.empty() || base.back() != '.') base += '.';
    std::string candidate;
    for (const char* ext : i80::SourceExts) {
        candidate = CutName(base + ext, nameSize_);
        if (FileExists(a_, candidate)) {
            o.mainFileName = candidate;
            return true;
        }
    }
    // The name is shown as every source name is shown (lower case in velk-dos).
    if (a_.profile.lowerCaseNames) candidate = AsciiLower(candidate);
    a_.Printf("Can't open source file %s.\n", candidate.c_str());
    return false;
}

void Run::SettleNames() {
    Options& o = a_.opt;
    std::string title = BaseName(a_, o.mainFileName);
    size_t titleWidth = o.Width > 6 ? static_cast<size_t>(o.Width - 6) : 0;
    if (title.size() > titleWidth) title.resize(titleWidth);
    if (a_.profile.upperCaseTitles) title = AsciiUpper(title);
    a_.lst.StartTitle = title;
    a_.lst.ListTitle = title;
    const std::string stem = RemoveExtension(a_, NameToDerive(a_));
    if (o.binFileName.empty()) o.binFileName = stem + BinExtensions[o.SRecords];
    if (o.debugInfo) o.debugName = RemoveExtension(a_, o.binFileName) + ".dbg";
    if (o.listFileName.empty()) o.listFileName = stem + ".lst";
}

// A file name longer than the program takes (the profile's maxFileName) is
// refused whole before anything is written: a shortened name would put the
// file somewhere nobody asked for.
void Run::RefuseLongNames() {
    const Options& o = a_.opt;
    const size_t limit = static_cast<size_t>(a_.profile.maxFileName);
    if (o.debugInfo && o.debugName.size() > limit) CannotCreate(o.debugName);
    if (o.listFileName.size() > limit) CannotCreate(o.listFileName);
    if (o.binFileName.size() > limit) CannotCreate(o.binFileName);
    if (o.depsFileName.size() > limit) CannotCreate(o.depsFileName);
    for (const std::string* name : AddedOutputNames(o))
        if (name->size() > limit) CannotCreate(*name);
}

// A listing, output or debug file that would be the source itself is
// refused before anything is written, so that the source stays intact.
void Run::RefuseSourceAsOutput() {
    Options& o = a_.opt;
    if (o.debugInfo && a_.fs.SameFile(o.debugName, o.sourceName)) CannotCreate(o.debugName);
    if (o.listFileName != "-" && a_.fs.SameFile(o.listFileName, o.sourceName)) CannotCreate(o.listFileName);
    if (AsciiLower(o.binFileName) != "nul" && a_.fs.SameFile(o.binFileName, o.sourceName)) CannotCreate(o.binFileName);
    if (!o.depsFileName.empty() && a_.fs.SameFile(o.depsFileName, o.sourceName)) CannotCreate(o.depsFileName);
    for (const std::string* name : AddedOutputNames(o))
        if (a_.fs.SameFile(*name, o.sourceName)) CannotCreate(*name);
}

void Run::OpenFiles() {
    Options& o = a_.opt;
    if (o.debugInfo) {
        a_.dbg.debugFile = CreateBinary(a_, o.debugName, kDebugIdent, 60, 0, DebugNotice());
        if (!a_.dbg.debugFile) CannotCreate(o.debugName);
    }
    if (o.listFileName == "-") {
        a_.lst.outFile = std::make_unique<OutStream>(a_.console);
    } else {
        auto file = a_.fs.Create(o.listFileName);
        if (!file) CannotCreate(o.listFileName);
        a_.lst.outFile = std::make_unique<OutStream>(std::move(file), o.listFileName);
    }
}

void Run::StartUp() {
    Options& o = a_.opt;
    if (!o.listFileName.empty() && o.Listing == 0 && o.ListPass2 == 0 && !o.Table) o.ListPass2 = 1;
    if (o.Listing == 0) o.Listing = -12345;
    if (o.ListPass2 == 0) o.ListPass2 = -12345;
    if (Startup(a_, o.Filler) != 0) Error(a_, kNoMemory);
    if (!FindSource()) ExitRun(2);
    o.sourceName = o.mainFileName;
    if (a_.profile.lowerCaseNames) o.mainFileName = AsciiLower(o.mainFileName);
    SettleNames();
    RefuseLongNames();
    RefuseSourceAsOutput();
    RefuseTapeName(a_);
    a_.deps.started = true;
    OpenFiles();
    if (!o.sldFileName.empty()) {
        sld_ = std::make_unique<SldCollector>(a_.observer);
        a_.observer = sld_.get();
    }
    if (!o.Quiet && a_.lst.ToFile())
        a_.Printf("%s  %s\n%s", a_.lst.ProgramTitle.c_str(), AuthorNotice(), o.Verbose ? "\n" : "");
    if (o.Verbose) a_.Printf("Optimization %sabled.\n", o.NoOpt != 0 ? "dis" : "en");
    const char* cpu = i80::SetCPU(a_);
    if (o.ExtInstr == -2) o.ExtInstr = 0;
    if (a_.dbg.debugFile) putl(a_.CPUID, *a_.dbg.debugFile);
    if (o.Verbose && cpu) a_.Printf("%s extensions enabled.\n", cpu);
}

void Run::ResetPass() {
    a_.mem.LocationCounter = a_.opt.origin & 0xFFFF;
    a_.src.macroID = 1;
    a_.src.expansionLines = 0;
    a_.src.includes = 0;
    a_.mem.placed = 0;
    a_.src.abandonChain = false;
    a_.lst.ListBeenOn = 0;
    a_.vs.Marker = 0;
    CharMap(a_, 0);
}

void Run::Pass1() {
    Options& o = a_.opt;
    if (o.Verbose) a_.Printf("Pass 1.\n");
    if (PushFile(a_, o.sourceName) != 0) ExitRun(2);
    // The symbol table is taken at once at the size a source of this length
    // typically needs (a name per 32 bytes at the most), so that it need not
    // grow by steps, each copying the table; unused room is never touched.
    a_.sym.Reserve(a_.src.FileStack[0].data->size() / 32);
    NewLine(a_);
    a_.lst.ListBeenOn = 0;
    a_.Pass = 0;
    ResetPass();
    i80::QuickParser(a_);
    // A pass over a source that changed ends the run here, and a pass cut
    // short at the expansion limit has reported why: the undefined labels
    // of either would only be noise.
    RefuseChangedSources();
    if (!a_.src.cutShort) CheckLabels(a_);
}

void Run::Pass2() {
    Options& o = a_.opt;
    const bool pass1Listed = a_.lst.ListBeenOn != 0;
    const unsigned lines = a_.src.TotalCount;
    ToListing(Format("%u lines read, ", lines));
    const unsigned errors = a_.diag.NumErrors;
    if (errors != 0) {
        std::string line = Format("%u error%s in pass 1.\n", errors, errors == 1 ? "" : "s");
        a_.Printf("%u lines read, %s", lines, line.c_str());
        ToListing(line + "\f");
        ExitRun(3);
    }
    if (o.Verbose) a_.Printf("%u lines read, no errors in pass 1.\n", lines);
    ToListing("no errors in pass 1.\n");
    NewLine(a_);

    a_.Pass = 1;
    if (o.Verbose) a_.Printf("Pass 2.\n");
    if (PushFile(a_, o.sourceName) != 0) {
        ToListing("Error starting pass 2.\n\f");
        ExitRun(2);
    }
    if (pass1Listed && o.ListPass2 > 0) {
        a_.lst.LineNumber = -1;
        NewLine(a_);
    }
    a_.mem.CurrSegment = 0;
    a_.mem.CodeLocation = a_.mem.DataLocation = a_.mem.BSSLocation = 0;
    o.Listing = o.ListPass2;
    if (o.NoOpt == -1) o.NoOpt = 0;
    a_.cond.ConditionSP = 0;
    a_.cond.NestedIfs = 0;
    a_.diag.NumErrors = 0;
    a_.src.TotalCount = 0;
    ResetPass();
    i80::QuickParser(a_);
    RefuseChangedSources();
}

// A source file that changed while the run held it (a mapped file cut short
// or written in place) may have given the two passes different text: the
// run ends at the end of the pass that sees it: before pass 2, or before the
// output is written.
void Run::RefuseChangedSources() {
    std::vector<std::string> changed;
    for (const auto& [name, text] : a_.src.contents)
        if (text && text->Changed()) changed.push_back(a_.profile.lowerCaseNames ? AsciiLower(name) : name);
    if (changed.empty()) return;
    std::sort(changed.begin(), changed.end());
    for (const std::string& name : changed) a_.Printf("Source file %s changed while it was read.\n", name.c_str());
    ExitRun(2);
}

int Run::Execute(std::span<const char* const> args) {
    Options& o = a_.opt;
    a_.lst.ProgramTitle = std::string(i80::Name) + i80::NameSuffix + " " + a_.profile.version + ".";
    int rc = AnalyseArguments(a_, args);
    if (rc >= 0) return rc;
    StartUp();
    Pass1();
    Pass2();
    if (a_.dbg.debugFile) ListDebugInfo(a_);
    if (o.usageMap) PrintUsageMap(a_, Size());
    const unsigned errors = a_.diag.NumErrors;
    if (errors != 0) {
        std::string line = Format("%u error%s in pass 2.\n", errors, errors == 1 ? "" : "s");
        a_.Printf("%s", line.c_str());
        ToListing(line + "\f");
        ExitRun(3);
    }
    if (o.Verbose) a_.Printf("No errors in pass 2.\n");
    ToListing("No errors in pass 2.\n");
    NewLine(a_);
    WriteOutputs();
    return 0;
}

// The output file, then the debugger's and the machines' files. Those are
// all made before any is written: one that cannot hold the program ends the
// run and every output stays as it was.
void Run::WriteOutputs() {
    const Options& o = a_.opt;
    const int32_t start = a_.dir.StartAddress;  // before the output formats' own rule
    const std::string sld = sld_ ? sld_->Text(a_, o.sldFileName) : std::string();
    const MachineFiles machines = BuildMachineFiles(a_, start, Size());
    if (AsciiLower(o.binFileName) != "nul") WriteBinary(a_, o.binFileName, o.SRecords, Size());
    else a_.lst.outFile->Write("\f");
    if (sld_) WriteWholeFile(a_, o.sldFileName, "SLD", sld);
    WriteMachineFiles(a_, machines);
}

// Closes the listing and the debug file; a file that could not be written
// makes the run fail, whatever it would have reported.
int CloseFiles(Assembler& a, int code) {
    if (code == 127) {
        // An internal failure ends the program at once: what the files hold
        // so far is kept, and nothing more is reported.
        if (a.dbg.debugFile) a.dbg.debugFile->Close();
        if (a.lst.outFile) a.lst.outFile->Close();
        return code;
    }
    if (a.dbg.debugFile && !a.dbg.debugFile->Close()) {
        a.Printf("Can't create output file %s.\n", a.dbg.debugFile->Name().c_str());
        code = 2;
    }
    if (a.lst.outFile && !a.lst.outFile->Close() && a.lst.ToFile()) {
        a.Printf("Can't create output file %s.\n", a.lst.outFile->Name().c_str());
        code = 2;
    }
    return code;
}

// Memory ran out: reported as error 10 is, where the source then stands. The
// report itself may fail for want of memory; the exit code stays 4.
int OutOfMemory(Assembler& a) {
    try {
        Error(a, kNoMemory);
    } catch (const RunExit&) {
    } catch (const std::exception&) {
        a.console.Out("No memory.\n");
    }
    return 4;
}

// Runs `step`; a fatal condition becomes its exit code.
template <class Step>
int Guarded(Assembler& a, Step step) {
    try {
        return step();
    } catch (const RunExit& e) {
        return e.code;
    } catch (const std::bad_alloc&) {
        return OutOfMemory(a);
    } catch (const std::length_error&) {
        return OutOfMemory(a);
    }
}

}  // namespace

int run(Assembler& a, std::span<const char* const> args) {
    int code = Guarded(a, [&] { return Run(a).Execute(args); });
    const int closed = Guarded(a, [&] { return CloseFiles(a, code); });
    if (code != 4) code = closed;
    // The rules are written even after errors, so that make tries again
    // once the source is mended.
    if (a.deps.started && !a.opt.depsFileName.empty() && code != 127 && code != 4) {
        if (Guarded(a, [&] { return WriteDependencies(a); }) != 0) code = 2;
    }
    // Output that never reached standard output (the listing with -l-, or
    // the messages) fails the run as a listing file that cannot be written
    // does.
    if (!a.console.Flush()) {
        a.console.Err("Can't write to standard output.\n");
        if (code != 127 && code != 4) code = 2;
    }
    return code;
}

int run(const Profile& profile, std::span<const char* const> args, Console& console, FileSystem& fs) {
    Assembler a(profile, console, fs);
    return run(a, args);
}

}  // namespace velk
