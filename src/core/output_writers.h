// The binary, S-record and Intel-hex output files.
#pragma once

#include <string>

namespace velk {

class Assembler;

inline constexpr const char* BinExtensions[] = {".bin", ".s19", ".hex", nullptr};
inline constexpr const char* BinInclExts[] = {".bin", ".s19", ".hex", nullptr};
inline constexpr const char* BinFormatNames[] = {"binary", "s-records", "intel-hex"};
inline constexpr const char* BinMoreOpts[] = {"-s1 -s   : Write s-records instead of binary file",
                                              "-s2      : Write intel-hex file instead of binary file",
                                              ""};

void WriteBinary(Assembler& a, const std::string& name, int format, int size);

}  // namespace velk
