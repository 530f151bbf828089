#include <cstdio>
#include <span>

#include "core/assembler.h"
#include "app/std_console.h"

int main(int argc, char** argv) {
    velk::StdConsole console;
    velk::RealFileSystem fs;
    return velk::run(velk::kVelkProfile, std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), console, fs);
}
