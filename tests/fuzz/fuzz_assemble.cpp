// libFuzzer entry: assembles the input as a source over the in-memory file
// system, with a listing, symbol table, usage map and debug file, at the
// Z80 level with index-byte registers. Build with -DVELK_FUZZ=ON and clang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velk::MemoryFileSystem fs;
    fs.files["f.asm"] = std::string(reinterpret_cast<const char*>(data), size);
    fs.files["inc.asm"] = " db 1\n";
    velk::StringConsole console;
    const char* args[] = {"-x3", "-l", "-c", "-t", "-u", "-g", "-m", "f.asm"};
    velk::run(velk::kVelkProfile, args, console, fs);
    return 0;
}
