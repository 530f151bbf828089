// Reading whole files through the FileSystem interface, with a bound for
// pipes and devices, whose size is unknown until they end; a source file
// is mapped instead where the file layer offers that.
#include "core/file_system.h"

namespace velk {

namespace {

constexpr size_t kBlock = 65536;

// Appends blocks to `out` until the file ends or `limit` bytes are held.
// True when the file ended within the limit. Each block is read into room
// the string already has, so that a file of known size fills its reserved
// buffer exactly.
bool ReadBlocks(InputFile& file, std::string& out, size_t limit) {
    for (;;) {
        size_t held = out.size();
        if (held >= limit) {
            // One byte more tells an exact fit from a longer file.
            char probe;
            return file.Read(&probe, 1) == 0;
        }
        size_t room = out.capacity() - held;
        if (room == 0) {
            // Full: one byte more decides whether the file grows on.
            char probe;
            if (file.Read(&probe, 1) == 0) return true;
            out.push_back(probe);
            continue;
        }
        size_t want = room < kBlock ? room : kBlock;
        if (want > limit - held) want = limit - held;
        out.resize(held + want);
        size_t n = file.Read(out.data() + held, want);
        out.resize(held + n);
        if (n == 0) return true;
    }
}

}  // namespace

ReadStatus ReadSource(FileSystem& fs, const std::string& name, std::shared_ptr<const SourceText>& out, bool mayMap) {
    out.reset();
    std::unique_ptr<InputFile> file = fs.Open(name);
    if (!file) return ReadStatus::CannotOpen;
    if (std::unique_ptr<FileMapping> mapping = mayMap ? file->Map() : nullptr) {
        out = std::make_shared<const SourceText>(std::move(mapping));
        return ReadStatus::Ok;
    }
    std::string text;
    size_t limit = kStreamLimit;
    if (auto size = file->RegularSize()) {
        // A regular file is taken whole; room for growth while it is read.
        text.reserve(static_cast<size_t>(*size));
        limit = static_cast<size_t>(*size) + kStreamLimit;
    }
    if (!ReadBlocks(*file, text, limit)) return ReadStatus::TooLarge;
    out = std::make_shared<const SourceText>(std::move(text));
    return ReadStatus::Ok;
}

ReadStatus ReadPrefix(FileSystem& fs, const std::string& name, std::string& out, size_t limit) {
    out.clear();
    std::unique_ptr<InputFile> file = fs.Open(name);
    if (!file) return ReadStatus::CannotOpen;
    ReadBlocks(*file, out, limit);
    return ReadStatus::Ok;
}

}  // namespace velk
