#include "api/program.h"

#include <span>

#include "api/std_console.h"
#include "core/assembler.h"

namespace velk::api {

int RunProgram(Program program, int argc, char** argv) {
    StdConsole console;
    RealFileSystem fs;
    // The program owns its process, and with it the SIGBUS handler that
    // guards mapped sources.
    fs.mapSources = true;
    const Profile& profile = program == Program::VelkDos ? kVelkDosProfile : kVelkProfile;
    return run(profile, std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), console, fs);
}

}  // namespace velk::api
