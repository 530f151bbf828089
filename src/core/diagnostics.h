// Error and warning reports: an echo of the source line and its location,
// on standard output and in the listing.
#pragma once

namespace velk {

class Assembler;

struct Diagnostics {
    unsigned NumErrors = 0;
};

// Counts error `number` (1..28), abandons the rest of the line and reports
// it. Error 10 ends the run with exit code 4.
void Error(Assembler& a, int number);
// Reports `text` without counting it.
void Warning(Assembler& a, const char* text);

// Ends the run at once with an exit code (caught by the run).
struct RunExit {
    int code;
};
[[noreturn]] void ExitRun(int code);

}  // namespace velk
