// The source-level debug-information file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/out_stream.h"

namespace velk {

class Assembler;

struct DebugLine {
    int32_t file = -1;  // -1: no record at this address
    int32_t line = 0;
};

struct DebugInfo {
    std::unique_ptr<OutStream> debugFile;
    std::vector<DebugLine> lines;  // indexed by address
    std::map<uint32_t, DebugLine> beyond;  // addresses above 0xFFFF (location counter past the top)
};

// Creates the file and writes its header; null on failure.
std::unique_ptr<OutStream> CreateBinary(Assembler& a, const std::string& name, const char* ident,
                                        unsigned version, unsigned flags, const char* notice);
void puti(int32_t value, OutStream& file);
void putl(int32_t value, OutStream& file);
void StoreDebugInfo(Assembler& a, int32_t address, int file, int line);
void ListDebugInfo(Assembler& a);

inline constexpr const char* kDebugIdent = "This is a Brellmoor source-level debug information file";
const char* DebugNotice();

}  // namespace velk
