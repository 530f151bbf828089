/*
 * Starts a child process with its three standard handles redirected and turns the way it ends into
 * an Outcome. The program path and the UTF-8 arguments become one quoted wide command line, and
 * the streams are opened as inheritable handles before the process is created. A stream that
 * cannot be opened, a failed start and a timeout are reported as text in the Outcome.
 */
#include "process_windows.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace velk::wintest {

namespace {

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    // The first call only measures. As the length is passed explicitly, n counts no terminating
    // null.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// One argument as the C runtime reads it back: quoted when it holds a blank
// or a quote (or is empty), with the backslashes before a quote doubled.
std::wstring Quote(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    // Each round takes a run of backslashes and the character after it. For a\"b the run is 1
    // before a quote, so 2*1+1 = 3 backslashes and the quote are written.
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == arg.size()) {
            // The closing quote follows these, so they are doubled; a single one would escape it.
            out.append(backslashes * 2, L'\\');
            break;
        }
        if (arg[i] == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        out += arg[i];
    }
    return out + L"\"";
}

HANDLE Inheritable(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    // The TRUE makes the handle inheritable, without which the child could not use it as a
    // standard stream.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Outcome RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::filesystem::path& folder, const std::filesystem::path& out,
                   const std::filesystem::path& err, unsigned timeoutMs) {
    Outcome r;
    std::filesystem::create_directories(out.parent_path());
    std::filesystem::create_directories(err.parent_path());
    // Not const, because CreateProcessW may write into the command line buffer.
    std::wstring line = Quote(program.wstring());
    for (const std::string& arg : args) line += L" " + Quote(Widen(arg));
    HANDLE in = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE o = Inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE e = Inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = o;
    si.hStdError = e;
    PROCESS_INFORMATION pi{};
    // Both failure branches leave exitCode at -1.
    if (in == INVALID_HANDLE_VALUE || o == INVALID_HANDLE_VALUE || e == INVALID_HANDLE_VALUE) {
        r.error = "cannot open the standard streams";
    } else if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 folder.c_str(), &si, &pi)) {
        r.error = "cannot start " + program.string() + " (error " + std::to_string(::GetLastError()) + ")";
    } else {
        // After a timeout the exit code read below is the 124 given to TerminateProcess, next to
        // the error text.
        if (::WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0) {
            ::TerminateProcess(pi.hProcess, 124);
            ::WaitForSingleObject(pi.hProcess, INFINITE);
            r.error = "did not end within " + std::to_string(timeoutMs / 1000) + " s";
        }
        DWORD code = 0;
        ::GetExitCodeProcess(pi.hProcess, &code);
        r.exitCode = static_cast<int>(code);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    // Reached from all branches, so streams that did open are closed even when the start failed.
    for (HANDLE h : {in, o, e})
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    return r;
}

}  // namespace velk::wintest
