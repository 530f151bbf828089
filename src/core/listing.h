// The paged listing: listed source lines, page headers, centred titles and
// the list/nolist/page/title directives.
#pragma once

#include <memory>
#include <string>

#include "core/out_stream.h"

namespace velk {

class Assembler;

struct ListingState {
    std::unique_ptr<OutStream> outFile;  // always open after start-up
    int LineNumber = -1;
    int PageNum = 0;
    int ListBeenOn = 0;
    std::string StartTitle;
    std::string ListTitle;
    std::string ProgramTitle;

    // The listing is a file (not standard output).
    bool ToFile() const { return outFile && !outFile->IsConsole(); }
};

void PrintLine(Assembler& a);
void NewLine(Assembler& a);
void Center(Assembler& a, const std::string& text);
int ListCtl(Assembler& a, int what);
// The one-line notice of authorship shown after the program title.
const char* AuthorNotice();

}  // namespace velk
