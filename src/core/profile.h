// The differences between the two programs built from these sources, as data.
#pragma once

#include "velk_version.h"

namespace velk {

struct Profile {
    const char* version;       // version text in the title, e.g. "[1.42]"
    bool lowerCaseNames;       // source names are shown and used in lower case
    bool upperCaseTitles;      // page titles are shown in upper case
    const char* separators;    // characters that separate directories in a path
    int maxFileName;           // longest file name: a longer source name is cut, a longer name to write refused
    bool wrap16;               // location counter and displacements wrap at 16 bits
    bool memsizeRefuses32K;    // memsize refuses 32768..65535
    bool alignFullWhenAligned; // align pads a full alignment when already aligned
    bool shiftCount16;         // shift counts are taken from their low 16 bits
    const char* programName;   // the program's name, where a report names no file
};

inline constexpr Profile kVelkProfile{"[" VELK_VERSION "]", false, false, "/", 259, false, false, false, false, "velk"};
inline constexpr Profile kVelkDosProfile{"[1.40]", true, true, "/\\:", 79, true, true, true, true, "velk-dos"};

}  // namespace velk
