// Handlers of the data, location, segment, symbol, structure and include
// directives.
#pragma once

#include <cstdint>
#include <string>

namespace velk {

class Assembler;

struct DirectiveState {
    int32_t StartAddress = -1;
    std::string StructName;
    int32_t StructOffset = 0;
    int32_t StructValue = 0;
};

// data
int ByteList(Assembler& a, int arg);
int WordList(Assembler& a, int arg);
int DefSpace(Assembler& a, int arg);
int CharMap(Assembler& a, int arg);
// location, segment, symbols
int Org(Assembler& a, int arg);
int Segment(Assembler& a, int arg);
int End(Assembler& a, int arg);
int Equate(Assembler& a, int arg);
int Optimize(Assembler& a, int arg);
int Nop(Assembler& a, int arg);
// structures (grammar actions and the struct keyword's handler)
int StartStruct(Assembler& a, int arg);
int AddStruct(Assembler& a, int arg);
int PadStruct(Assembler& a, int arg);
int StopStruct(Assembler& a, int arg);
int EndStruct(Assembler& a, int arg);
void ListStruct(Assembler& a, bool withValue);
// includes
int Include(Assembler& a, int arg);
int IncludeBinary(Assembler& a, const std::string& path);
int IncludeRecords(Assembler& a, const std::string& path);

}  // namespace velk
