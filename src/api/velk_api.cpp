// The library's C interface over the run context: engines that assemble
// text at an address, and whole runs over files held in memory.
#include "velk/velk.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_file_system.h"
#include "core/assembler.h"
#include "i80/keywords.h"

namespace {

constexpr const char* kSourceName = "source";

struct Settings {
    int level = 0;
    bool ignoreCase = false;
    bool optimize = true;
    int fill = 0xFF;
};

// The argument list of an engine's run.
std::vector<std::string> EngineArguments(const Settings& s) {
    std::vector<std::string> args = {"-q", "-onul", "-x" + std::to_string(s.level)};
    if (s.ignoreCase) args.push_back("-i");
    if (!s.optimize) args.push_back("-n");
    args.push_back(kSourceName);
    return args;
}

std::vector<const char*> Pointers(const std::vector<std::string>& args) {
    std::vector<const char*> p;
    p.reserve(args.size());
    for (const std::string& a : args) p.push_back(a.c_str());
    return p;
}

// The source as the run reads it: a line that starts with a mnemonic or a
// directive (a word of letters and digits, followed by a blank, a comment
// or the line's end) gets a blank in front, so that it is that statement and
// not a label in column 1. An embedder writes "ld a,(ix+5)" as one would
// type it; labels are still written with a colon or before the mnemonic.
std::string StatementSource(velk::Assembler& a, std::string_view source) {
    std::string out;
    out.reserve(source.size() + 16);
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        end = end == std::string_view::npos ? source.size() : end + 1;
        const std::string_view line = source.substr(start, end - start);
        size_t n = 0;
        while (n < line.size() && n < 8 && std::isalnum(static_cast<unsigned char>(line[n]))) ++n;
        const char after = n < line.size() ? line[n] : '\n';
        if (n > 0 && n < 8 && std::strchr(" \t\r\n;", after) != nullptr &&
            velk::i80::FindKeyword(a, std::string(line.substr(0, n)).c_str()) != nullptr)
            out += ' ';
        out.append(line);
        start = end;
    }
    return out;
}

// The report line of a record, as the console shows its second line.
std::string ReportText(const velk::DiagnosticRecord& r) {
    if (r.file.empty()) return velk::Format("VK80 : %s.", r.text.c_str());
    if (r.number == 15 && r.macro.empty() && r.text.rfind("Undefined label ", 0) == 0)
        return velk::Format("File %s, Line %d : %s", r.file.c_str(), r.line, r.text.c_str());
    if (!r.macro.empty())
        return velk::Format("\"%s\",%d (%s) : %s.", r.file.c_str(), r.line, r.macro.c_str(), r.text.c_str());
    return velk::Format("\"%s\",%d : %s.", r.file.c_str(), r.line, r.text.c_str());
}

// The result code of a failed run: its first error's number, or what
// kind of failure it was.
int FailureCode(int exitCode, const std::vector<velk::DiagnosticRecord>& records) {
    for (const velk::DiagnosticRecord& r : records) {
        if (r.warning) continue;
        if (r.number > 0) return r.number;
        if (r.text.rfind("Expansion limit reached", 0) == 0) return VELK_ERROR_LIMIT;
        return VELK_ERROR_FAILED;
    }
    return exitCode == 4 ? VELK_ERROR_MEMORY : VELK_ERROR_FAILED;
}

}  // namespace

struct velk_engine {
    Settings settings;
    std::string lastError;
    // The context of the last successful assembly, for its symbols.
    std::unique_ptr<velk::StringConsole> console;
    std::unique_ptr<velk::api::ApiFileSystem> fs;
    std::unique_ptr<velk::Assembler> context;
};

extern "C" {

int velk_open(int level, velk_engine** engine) {
    if (engine == nullptr) return VELK_ERROR_ARGUMENT;
    if (level < 0 || level > 5) return VELK_ERROR_LEVEL;
    velk_engine* e = new (std::nothrow) velk_engine;
    if (e == nullptr) return VELK_ERROR_MEMORY;
    e->settings.level = level;
    *engine = e;
    return VELK_OK;
}

int velk_option(velk_engine* engine, int option, int value) {
    if (engine == nullptr) return VELK_ERROR_ARGUMENT;
    Settings& s = engine->settings;
    switch (option) {
    case VELK_OPTION_IGNORE_CASE:
        if (value != 0 && value != 1) return VELK_ERROR_ARGUMENT;
        s.ignoreCase = value != 0;
        return VELK_OK;
    case VELK_OPTION_OPTIMIZE:
        if (value != 0 && value != 1) return VELK_ERROR_ARGUMENT;
        s.optimize = value != 0;
        return VELK_OK;
    case VELK_OPTION_FILL:
        if (value < 0 || value > 255) return VELK_ERROR_ARGUMENT;
        s.fill = value;
        return VELK_OK;
    default:
        return VELK_ERROR_ARGUMENT;
    }
}

int velk_asm(velk_engine* engine, const char* source, uint32_t address, unsigned char** bytes, size_t* size) {
    if (bytes != nullptr) *bytes = nullptr;
    if (size != nullptr) *size = 0;
    if (engine == nullptr) return VELK_ERROR_ARGUMENT;
    velk_engine& e = *engine;
    e.lastError.clear();
    e.context.reset();
    if (source == nullptr || bytes == nullptr || size == nullptr || address > 0xFFFF) {
        e.lastError = "Invalid argument.";
        return VELK_ERROR_ARGUMENT;
    }
    try {
        auto console = std::make_unique<velk::StringConsole>();
        auto fs = std::make_unique<velk::api::ApiFileSystem>(nullptr, nullptr);
        auto a = std::make_unique<velk::Assembler>(velk::kVelkProfile, *console, *fs);
        a->opt.ignoreCase = e.settings.ignoreCase;
        fs->Add(kSourceName, StatementSource(*a, source));
        a->opt.origin = static_cast<int32_t>(address);
        a->diag.keepRecords = true;
        const std::vector<std::string> args = EngineArguments(e.settings);
        const std::vector<const char*> argv = Pointers(args);
        const int code = velk::run(*a, argv);
        if (code != 0) {
            const int failure = FailureCode(code, a->diag.records);
            for (const velk::DiagnosticRecord& r : a->diag.records) {
                if (!r.warning) {
                    e.lastError = ReportText(r);
                    break;
                }
            }
            if (e.lastError.empty()) e.lastError = console->out.substr(0, console->out.find('\n'));
            return failure;
        }
        const int from = static_cast<int>(address);
        const int last = velk::LastUsed(*a, from, 65536);
        if (last >= from) {
            const size_t n = static_cast<size_t>(last - from + 1);
            auto* out = static_cast<unsigned char*>(std::malloc(n));
            if (out == nullptr) {
                e.lastError = "No memory.";
                return VELK_ERROR_MEMORY;
            }
            for (size_t i = 0; i < n; ++i) {
                const int cell = velk::GetByte(*a, from + static_cast<int>(i));
                out[i] = static_cast<unsigned char>((cell & 0x100) ? cell & 0xFF : e.settings.fill);
            }
            *bytes = out;
            *size = n;
        }
        e.console = std::move(console);
        e.fs = std::move(fs);
        e.context = std::move(a);
        return VELK_OK;
    } catch (...) {
        e.context.reset();
        e.lastError = "No memory.";
        return VELK_ERROR_MEMORY;
    }
}

const char* velk_last_error(const velk_engine* engine) {
    return engine == nullptr ? "" : engine->lastError.c_str();
}

int velk_symbol(const velk_engine* engine, const char* name, int32_t* value) {
    if (engine == nullptr || name == nullptr || value == nullptr || !engine->context) return VELK_ERROR_ARGUMENT;
    const velk::SymbolRecord* r = engine->context->sym.Find(name);
    if (r == nullptr || (r->kind != velk::Fixed && r->kind != velk::Variable)) return VELK_ERROR_ARGUMENT;
    *value = r->value;
    return VELK_OK;
}

void velk_free(unsigned char* bytes) { std::free(bytes); }

void velk_close(velk_engine* engine) { delete engine; }

}  // extern "C"
