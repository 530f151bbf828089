// What the target-independent core needs of the target, the 8080 family:
// the core includes this header and no other of src/i80, and this header
// includes nothing of the target.
//   - one target state in the run context (the scanner's and the
//     statements' own state), made and destroyed here;
//   - the statement loop that reads a pass, and the processor selection;
//   - the program's name, its source extensions and its option letters;
//   - the message texts of the error numbers;
//   - the words the macro processor reads macro headers and bodies with.
#pragma once

#include <cstddef>

namespace velk {
class Assembler;
}

namespace velk::i80 {

// The target's part of the run context (i80/target_state.h), made in room
// the context keeps for it, so that reaching it costs no load of a pointer.
struct TargetState;
inline constexpr size_t kTargetStateSize = 1024;
inline constexpr size_t kTargetStateAlign = 16;
void MakeTargetState(void* room);
void DestroyTargetState(void* room);

// Reads and assembles one pass: the statement loop.
void QuickParser(Assembler& a);
// Normalises ExtInstr, sets CPUID and defines the level's symbols. Returns
// the processor name, or null for the 8080.
const char* SetCPU(Assembler& a);

inline constexpr const char* Name = "VELK";
inline constexpr const char* NameSuffix = " Assembler for i8080";
inline constexpr const char* SourceExts[] = {"a80", "z80", "asm", "s"};
inline constexpr const char* MoreOpts[] = {"+q       : Suppress warning messages",
                                           "-x1      : Use 8085 extensions",
                                           "-x2 -x   : Use Z80 extensions",
                                           "-x3      : Use Z80 and index byte register extensions",
                                           "-x4      : Use Z180/64180 extensions",
                                           ""};

// The message texts by error number (1..28).
extern const char* const ErrorMssg[29];

// Drops the rest of the line at hand: the next token comes from the next
// line.
void DiscardLine(Assembler& a);

// What the macro processor reads: the next word of the line (a name that is
// no register, condition or operator keyword, a comma, the line end, or
// anything else), the text of the latest name, and where the scanner
// stands in the line buffer.
enum class Word { Name, Comma, LineEnd, Other };
Word ReadWord(Assembler& a);
const char* WordText(const Assembler& a);
const char* ScanPosition(const Assembler& a);
void ScanFrom(Assembler& a, const char* position);

}  // namespace velk::i80
