// Macro definition and expansion.
#pragma once

#include <string>

namespace velk {

class Assembler;

int BuildMacro(Assembler& a, int unused);
int PushMacro(Assembler& a, const std::string& name, const std::string* body, const std::string& args);
int PopMacro(Assembler& a, int unused);
int Return(Assembler& a, int value);
// Collects an invocation's argument text from `p` (the rest of the line).
std::string CollectArguments(const char* p);
// Delivers the next body line of the top expansion entry into LineBuffer.
int ReadMacroLine(Assembler& a);

}  // namespace velk
