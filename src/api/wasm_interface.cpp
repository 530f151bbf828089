// The WebAssembly build's interface for the browser page and Node: one call
// runs velk_run over files handed in from JavaScript and returns the whole
// result as one JSON text, which JavaScript reads with a single JSON.parse.
//
// The JSON text:
//   {"status":0,"exit":0,"out":"...","err":"...",
//    "diagnostics":[{"file":"t.asm","line":3,"macro":"","number":4,
//                    "text":"...","pass":2,"warning":false}, ...],
//    "files":[{"name":"t.lst","data":"<base64>"}, ...]}
// status is velk_run's own return value; the rest is empty when it is not 0.
// Texts are byte strings: a byte of 0x80 or above is written as the
// character of the same code (\u0080 to \u00ff), so that JavaScript gets
// every byte back exactly, whatever the source's encoding. File contents are
// base64.
#ifdef __EMSCRIPTEN__

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "velk/velk.h"

namespace {

void AppendText(std::string& json, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    json += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += c;
        } else if (byte == '\n') {
            json += "\\n";
        } else if (byte < 0x20 || byte >= 0x7f) {
            json += "\\u00";
            json += kHex[byte >> 4];
            json += kHex[byte & 15];
        } else {
            json += c;
        }
    }
    json += '"';
}

void AppendBase64(std::string& json, const unsigned char* data, size_t size) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    json += '"';
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        json += kDigits[v >> 18];
        json += kDigits[(v >> 12) & 63];
        json += kDigits[(v >> 6) & 63];
        json += kDigits[v & 63];
    }
    if (i < size) {
        const bool two = i + 1 < size;
        const uint32_t v = (uint32_t{data[i]} << 16) | (two ? uint32_t{data[i + 1]} << 8 : 0);
        json += kDigits[v >> 18];
        json += kDigits[(v >> 12) & 63];
        json += two ? kDigits[(v >> 6) & 63] : '=';
        json += '=';
    }
    json += '"';
}

std::string ResultJson(const velk_result& r) {
    std::string json = "{\"status\":0,\"exit\":" + std::to_string(r.exit_code) + ",\"out\":";
    AppendText(json, r.console_out);
    json += ",\"err\":";
    AppendText(json, r.console_err);
    json += ",\"diagnostics\":[";
    for (size_t i = 0; i < r.diagnostic_count; ++i) {
        const velk_diagnostic& d = r.diagnostics[i];
        if (i > 0) json += ',';
        json += "{\"file\":";
        AppendText(json, d.file);
        json += ",\"line\":" + std::to_string(d.line) + ",\"macro\":";
        AppendText(json, d.macro);
        json += ",\"number\":" + std::to_string(d.number) + ",\"text\":";
        AppendText(json, d.text);
        json += ",\"pass\":" + std::to_string(d.pass) + ",\"warning\":" + (d.warning ? "true" : "false") + "}";
    }
    json += "],\"files\":[";
    for (size_t i = 0; i < r.file_count; ++i) {
        if (i > 0) json += ',';
        json += "{\"name\":";
        AppendText(json, r.files[i].name);
        json += ",\"data\":";
        AppendBase64(json, r.files[i].data, r.files[i].size);
        json += '}';
    }
    json += "]}";
    return json;
}

char* Copy(const std::string& json) {
    char* out = static_cast<char*>(std::malloc(json.size() + 1));
    if (out != nullptr) std::memcpy(out, json.c_str(), json.size() + 1);
    return out;
}

}  // namespace

extern "C" {

// Runs velk (dos = 0) or velk-dos (dos = 1) with `argc` arguments over
// `file_count` files (names[i], data[i] of sizes[i] bytes) and returns the
// result's JSON text, zero-terminated, in memory from malloc: release it
// with velk_web_free. Returns null only when memory runs out.
EMSCRIPTEN_KEEPALIVE char* velk_web_run(int dos, int argc, const char* const* args, int file_count,
                                        const char* const* names, const unsigned char* const* data,
                                        const size_t* sizes) {
    try {
        std::vector<velk_file> files;
        for (int i = 0; i < file_count; ++i) files.push_back({names[i], data[i], sizes[i]});
        velk_result* result = nullptr;
        const int status = velk_run(dos, argc, args, files.data(), files.size(), nullptr, nullptr, &result);
        if (status != VELK_OK || result == nullptr)
            return Copy("{\"status\":" + std::to_string(status) +
                        ",\"exit\":0,\"out\":\"\",\"err\":\"\",\"diagnostics\":[],\"files\":[]}");
        const std::unique_ptr<velk_result, void (*)(velk_result*)> owned(result, velk_free_result);
        return Copy(ResultJson(*owned));
    } catch (...) {
        return nullptr;
    }
}

EMSCRIPTEN_KEEPALIVE void velk_web_free(char* json) { std::free(json); }

EMSCRIPTEN_KEEPALIVE const char* velk_web_version(void) { return velk_version(); }

}  // extern "C"

#endif  // __EMSCRIPTEN__
