// The host's files through the Windows API. A name is the bytes the
// assembler holds: UTF-8 (the sources' encoding, and the programs' code page
// through their manifest), or the ANSI code page where the bytes are not
// UTF-8 (an argument on a Windows without the UTF-8 code page). The wide
// calls take '/' and '\' alike and drive letters as Windows reads them. As
// on POSIX, output goes to a temporary file beside the target, which
// replaces the target only once it is complete, so that a full disk or an
// interrupted run never leaves a truncated file. The handles know no text
// mode: what is written is what lands in the file.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "core/file_system.h"
#include "core/out_stream.h"

namespace velk {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The most one ReadFile or WriteFile call is given.
constexpr size_t kChunk = size_t{1} << 30;
// Longer names are refused by Windows anyway; the bound keeps the sizes
// handed to the conversions within an int.
constexpr size_t kLongestName = 32767;

// The name as UTF-16, up to its first NUL byte (as the C library reads a
// name); empty when it cannot be converted.
std::wstring Widen(const char* name) {
    const size_t size = std::strlen(name);
    if (size == 0 || size > kLongestName) return {};
    const int length = static_cast<int>(size);
    for (UINT codePage : {UINT{CP_UTF8}, UINT{CP_ACP}}) {
        const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        const int n = ::MultiByteToWideChar(codePage, flags, name, length, nullptr, 0);
        if (n <= 0) continue;
        std::wstring wide(static_cast<size_t>(n), L'\0');
        if (::MultiByteToWideChar(codePage, flags, name, length, wide.data(), n) == n) return wide;
    }
    return {};
}

std::wstring Widen(const std::string& name) { return Widen(name.c_str()); }

std::string Narrow(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string narrow(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), n, nullptr, nullptr);
    narrow.pop_back();  // the terminating NUL
    return narrow;
}

// Owns a file handle.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&&) = delete;
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE get() const { return h_; }
    // Closes the handle once; false when closing failed.
    bool Close() {
        const bool ok = !*this || ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_;
};

// Opens a name for its metadata alone (directories too); nothing is read.
Handle OpenForQuery(const std::wstring& name) {
    return Handle(::CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr));
}

bool IsDirectory(const BY_HANDLE_FILE_INFORMATION& info) {
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class WindowsInputFile : public InputFile {
public:
    WindowsInputFile(Handle h, std::optional<uint64_t> size) : handle_(std::move(h)), size_(size) {}
    size_t Read(char* data, size_t size) override {
        DWORD got = 0;
        if (!::ReadFile(handle_.get(), data, static_cast<DWORD>(size < kChunk ? size : kChunk), &got, nullptr))
            return 0;  // an error, or the writer of a pipe closed it: the end
        return got;
    }
    std::optional<uint64_t> RegularSize() const override { return size_; }

private:
    Handle handle_;
    std::optional<uint64_t> size_;
};

// Writes through a handle; a failed write is remembered.
class HandleOutputFile : public OutputFile {
public:
    explicit HandleOutputFile(Handle h) : handle_(std::move(h)) {}
    bool Write(const char* data, size_t size) override {
        while (!failed_ && size > 0) {
            DWORD wrote = 0;
            if (!handle_ ||
                !::WriteFile(handle_.get(), data, static_cast<DWORD>(size < kChunk ? size : kChunk), &wrote, nullptr) ||
                wrote == 0) {
                failed_ = true;
                break;
            }
            data += wrote;
            size -= wrote;
        }
        return !failed_;
    }

protected:
    // Closes the handle once; false when anything failed.
    bool CloseFile() {
        if (handle_ && !handle_.Close()) failed_ = true;
        return !failed_;
    }
    bool IsOpen() const { return static_cast<bool>(handle_); }
    Handle handle_;
    bool failed_ = false;
};

// Writes straight into the named file (devices, pipes, or where no
// temporary file can be made beside the target).
class DirectOutputFile : public HandleOutputFile {
public:
    using HandleOutputFile::HandleOutputFile;
    bool Close() override { return CloseFile(); }
};

// Writes into `temp`, which replaces `target` on a successful Close and is
// deleted otherwise (also when the file is dropped without Close).
class ReplacingOutputFile : public HandleOutputFile {
public:
    ReplacingOutputFile(Handle h, std::wstring temp, std::wstring target)
        : HandleOutputFile(std::move(h)), temp_(std::move(temp)), target_(std::move(target)) {}
    ~ReplacingOutputFile() override {
        if (IsOpen()) {
            CloseFile();
            ::DeleteFileW(temp_.c_str());
        }
    }
    bool Close() override {
        if (!IsOpen()) return !failed_;
        if (CloseFile() && !::MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING))
            failed_ = true;
        if (failed_) ::DeleteFileW(temp_.c_str());
        return !failed_;
    }

private:
    std::wstring temp_;
    std::wstring target_;
};

// Where the directory part of a path ends: after its last '\' or '/', or
// after the drive of "C:name".
size_t DirectoryEnd(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) return slash + 1;
    if (path.size() >= 2 && path[1] == L':') return 2;
    return 0;
}

// What a name that is to be written names now.
struct Target {
    enum Kind { Absent, File, Directory, Device } kind = Device;
    DWORD attributes = 0;  // of an existing file
    std::wstring path;     // the file to replace
};

Target Inspect(const std::wstring& name) {
    Target t;
    t.path = name;
    Handle h = OpenForQuery(name);
    if (!h) {
        const DWORD error = ::GetLastError();
        // (A missing folder fails later, when the file is made.)
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) t.kind = Target::Absent;
        return t;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h.get(), &info)) return t;
    if (IsDirectory(info)) {
        t.kind = Target::Directory;
        return t;
    }
    t.kind = Target::File;
    t.attributes = info.dwFileAttributes;
    // A symbolic link: the file it leads to is replaced, the link stays.
    const DWORD own = ::GetFileAttributesW(name.c_str());
    if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // The first call may tell the size needed (with its NUL), the second fills it.
        std::wstring resolved(MAX_PATH, L'\0');
        for (int attempt = 0; attempt < 2; ++attempt) {
            const DWORD n = ::GetFinalPathNameByHandleW(h.get(), resolved.data(), static_cast<DWORD>(resolved.size()),
                                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            if (n == 0) {
                t.kind = Target::Device;  // written directly, as on POSIX where a link leads nowhere known
                break;
            }
            if (n < resolved.size()) {
                resolved.resize(n);
                t.path = resolved;
                break;
            }
            resolved.resize(n);
        }
    }
    return t;
}

// False when an existing file may not be written (read-only, or denied):
// it then stays as it is, as it would when opened for writing.
bool MayWrite(const Target& t) {
    if (t.attributes & FILE_ATTRIBUTE_READONLY) return false;
    Handle h(::CreateFileW(t.path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr));
    return h || ::GetLastError() != ERROR_ACCESS_DENIED;
}

}  // namespace

std::unique_ptr<InputFile> RealFileSystem::Open(const std::string& name) {
    const std::wstring wide = Widen(name);
    if (wide.empty()) return nullptr;
    Handle h(::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h) return nullptr;
    std::optional<uint64_t> size;
    if (::GetFileType(h.get()) == FILE_TYPE_DISK) {
        BY_HANDLE_FILE_INFORMATION info{};
        LARGE_INTEGER bytes{};
        if (!::GetFileInformationByHandle(h.get(), &info) || IsDirectory(info) || !::GetFileSizeEx(h.get(), &bytes))
            return nullptr;
        size = static_cast<uint64_t>(bytes.QuadPart);
    }
    return std::make_unique<WindowsInputFile>(std::move(h), size);
}

PathKind RealFileSystem::Kind(const std::string& name) {
    const std::wstring wide = Widen(name);
    if (wide.empty()) return PathKind::Missing;
    Handle h = OpenForQuery(wide);
    if (!h) {
        // Held open by another process without sharing: the attributes tell.
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory : PathKind::Regular;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h.get(), &info))
        return PathKind::Other;
    return IsDirectory(info) ? PathKind::Directory : PathKind::Regular;
}

std::unique_ptr<OutputFile> RealFileSystem::Create(const std::string& name) {
    const std::wstring wide = Widen(name);
    if (wide.empty()) return nullptr;
    const Target target = Inspect(wide);
    if (target.kind == Target::Directory) return nullptr;
    if (target.kind == Target::File && !MayWrite(target)) return nullptr;
    if (target.kind != Target::Device) {
        const size_t cut = DirectoryEnd(target.path);
        const std::wstring dir = target.path.substr(0, cut);
        const std::wstring base = target.path.substr(cut);
        // The replacement keeps the old file's attributes (hidden, say).
        DWORD attributes = target.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::wstring temp =
                dir + L"." + base +
                Widen(Format(".velk%lu-%u", static_cast<unsigned long>(::GetCurrentProcessId()), tempSerial_++));
            Handle h(::CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, attributes,
                                   nullptr));
            if (h) return std::make_unique<ReplacingOutputFile>(std::move(h), temp, target.path);
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
        }
        // No temporary file beside the target (a directory that may not be
        // written, say): the target is written in place.
    }
    // A device or a pipe is opened as it is; a file is emptied or made.
    const DWORD disposition = target.kind == Target::File     ? TRUNCATE_EXISTING
                              : target.kind == Target::Absent ? CREATE_ALWAYS
                                                              : OPEN_EXISTING;
    Handle h(::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr));
    if (!h) return nullptr;
    return std::make_unique<DirectOutputFile>(std::move(h));
}

bool RealFileSystem::SameFile(const std::string& a, const std::string& b) {
    // One file: the same volume and the same file index on it.
    auto identify = [](const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
        const std::wstring wide = Widen(name);
        if (wide.empty()) return false;
        Handle h = OpenForQuery(wide);
        return h && ::GetFileInformationByHandle(h.get(), &info);
    };
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    if (!identify(a, ia) || !identify(b, ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

std::optional<std::string> RealFileSystem::GetEnv(const char* name) {
    const std::wstring wide = Widen(name);
    if (wide.empty()) return std::nullopt;
    const wchar_t* value = ::_wgetenv(wide.c_str());
    if (!value) return std::nullopt;
    return Narrow(value);
}

}  // namespace velk
