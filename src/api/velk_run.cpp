// velk_run: the program's whole run over files in memory, its console, its
// files and its reports handed back as one result.
#include <memory>
#include <string>
#include <vector>

#include "api/api_file_system.h"
#include "core/assembler.h"
#include "velk/velk.h"
#include "velk_version.h"

namespace {

// Owns everything a velk_result points into.
struct Result {
    velk_result view{};
    std::string out, err;
    std::vector<std::string> names, contents;
    std::vector<velk_file> files;
    std::vector<velk::DiagnosticRecord> records;
    std::vector<velk_diagnostic> diagnostics;

    // Points the C view at the held data (once everything is in place).
    void Publish() {
        for (size_t i = 0; i < names.size(); ++i) {
            files.push_back({names[i].c_str(), reinterpret_cast<const unsigned char*>(contents[i].data()),
                             contents[i].size()});
        }
        for (const velk::DiagnosticRecord& r : records) {
            diagnostics.push_back(
                {r.file.c_str(), r.line, r.macro.c_str(), r.number, r.text.c_str(), r.pass, r.warning ? 1 : 0});
        }
        view.console_out = out.c_str();
        view.console_err = err.c_str();
        view.files = files.data();
        view.file_count = files.size();
        view.diagnostics = diagnostics.data();
        view.diagnostic_count = diagnostics.size();
        view.internal_ = this;
    }
};

}  // namespace

extern "C" {

int velk_run(int dos, int argc, const char* const* args, const velk_file* files, size_t file_count,
             velk_read_callback read, void* context, velk_result** result) {
    if (result == nullptr) return VELK_ERROR_ARGUMENT;
    *result = nullptr;
    if (argc < 0 || (argc > 0 && args == nullptr) || (file_count > 0 && files == nullptr)) return VELK_ERROR_ARGUMENT;
    for (int i = 0; i < argc; ++i)
        if (args[i] == nullptr) return VELK_ERROR_ARGUMENT;
    for (size_t i = 0; i < file_count; ++i)
        if (files[i].name == nullptr || (files[i].data == nullptr && files[i].size != 0)) return VELK_ERROR_ARGUMENT;
    try {
        auto r = std::make_unique<Result>();
        velk::StringConsole console;
        velk::api::ApiFileSystem fs(read, context);
        for (size_t i = 0; i < file_count; ++i) {
            const char* data = reinterpret_cast<const char*>(files[i].data);
            fs.Add(files[i].name, std::string_view(data == nullptr ? "" : data, files[i].size));
        }
        auto a = std::make_unique<velk::Assembler>(dos ? velk::kVelkDosProfile : velk::kVelkProfile, console, fs);
        a->diag.keepRecords = true;
        r->view.exit_code = velk::run(*a, std::span<const char* const>(args, static_cast<size_t>(argc)));
        r->out = std::move(console.out);
        r->err = std::move(console.err);
        for (const std::string& name : fs.Written()) {
            r->names.push_back(name);
            r->contents.push_back(fs.Contents(name));
        }
        r->records = std::move(a->diag.records);
        r->Publish();
        *result = &r.release()->view;
        return VELK_OK;
    } catch (...) {
        return VELK_ERROR_MEMORY;
    }
}

void velk_free_result(velk_result* result) {
    if (result != nullptr) delete static_cast<Result*>(result->internal_);
}

const char* velk_version(void) { return VELK_VERSION; }

}  // extern "C"
