// The programs velk and velk-dos: a run over the process's own console and
// the real file system.
#pragma once

namespace velk::api {

enum class Program { Velk, VelkDos };

// Runs `program` with the process's arguments (argv[0] is the program's
// name); returns the exit status.
int RunProgram(Program program, int argc, char** argv);

}  // namespace velk::api
