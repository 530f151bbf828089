// What a run tells an analysis of itself while it assembles: where each
// statement starts and what it produced, where names are defined and where
// they are used. The programs run without an observer (the pointer in the
// context is null) and pay one test of that pointer per event.
#pragma once

#include <cstddef>
#include <string_view>

namespace velk {

class Assembler;
struct SymbolRecord;

class AnalysisObserver {
public:
    // The first token of a statement has been read (the line is in the
    // line buffer, the file stack shows where it came from).
    virtual void StatementStart(Assembler& a) = 0;
    // The statement is complete: its bytes are in the image at the location
    // counter, its cycle count and value are set, nothing is listed yet.
    virtual void StatementDone(Assembler& a) = 0;
    // `record` has just been given a value by a definition.
    virtual void Defined(Assembler& a, const SymbolRecord& record) = 0;
    // A name is used in an operand or as a macro invocation; `name` lies in
    // the line buffer where it was read.
    virtual void Referenced(Assembler& a, std::string_view name) = 0;
    // How many uses have been told so far, and forgetting those told after
    // such a count: a reader that gives up on a statement and leaves it to
    // the parser, which reads its names again, takes its uses back.
    virtual size_t ReferenceCount() const = 0;
    virtual void ForgetReferences(size_t count) = 0;

protected:
    ~AnalysisObserver() = default;
};

// The hooks call these, out of line and cold, so that the test of the
// pointer is all a run without an observer executes, and the code around a
// hook is compiled (and inlined) as it was without it.
[[gnu::cold, gnu::noinline]] inline void ObserveStart(AnalysisObserver* o, Assembler& a) { o->StatementStart(a); }
[[gnu::cold, gnu::noinline]] inline void ObserveDone(AnalysisObserver* o, Assembler& a) { o->StatementDone(a); }
[[gnu::cold, gnu::noinline]] inline void ObserveDefinition(AnalysisObserver* o, Assembler& a, const SymbolRecord& r) {
    o->Defined(a, r);
}
[[gnu::cold, gnu::noinline]] inline void ObserveUse(AnalysisObserver* o, Assembler& a, std::string_view name) {
    o->Referenced(a, name);
}

}  // namespace velk
