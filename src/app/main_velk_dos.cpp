#include "api/program.h"

int main(int argc, char** argv) { return velk::api::RunProgram(velk::api::Program::VelkDos, argc, argv); }
