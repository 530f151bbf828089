// libFuzzer entry for velk-lsp's JSON reader and writer. One input is one
// document. What the reader accepts it writes back, and the text written
// reads again to the same value and is written the same way; what it
// refuses comes with a reason. A recogniser of RFC 8259 written apart from
// the reader (below) must agree with it: the reader may refuse only numbers
// out of a double's range on top of what the grammar refuses. The input as
// raw bytes, written as a JSON string, reads back to the same bytes with
// each byte that is no UTF-8 replaced by U+FFFD.
//
// Build and run (clang and libFuzzer, sanitizers on; the kept corpus is
// tests/fuzz/corpus_lsp_json, new inputs go to the scratch directory first):
//   cmake -S . -B build/lspfuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
//         -DVELK_SANITIZE=ON -DVELK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
//   cmake --build build/lspfuzz --target velk_lsp_json_fuzz
//   mkdir -p /tmp/lsp-json-new
//   build/lspfuzz/tests/velk_lsp_json_fuzz -dict=tests/fuzz/lsp_json.dict
//         -timeout=2 -rss_limit_mb=2048 -max_len=4096 -jobs=4 -workers=4
//         /tmp/lsp-json-new tests/fuzz/corpus_lsp_json
// Without libFuzzer, velk_lsp_json_replay runs inputs through this entry;
// the CTest fuzz_lsp_json_corpus replays the kept corpus in every build.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lsp/json.h"

namespace {

using velk::lsp::Json;

[[noreturn]] void Fail(const char* what, std::string_view input) {
    std::fprintf(stderr, "velk_lsp_json_fuzz: %s (input of %zu bytes)\n", what, input.size());
    std::abort();
}

// The length of a well-formed UTF-8 sequence at `p` (RFC 3629 table), or 0.
size_t Utf8At(std::string_view s, size_t p) {
    auto at = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0x100u; };
    auto in = [](unsigned c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; };
    const unsigned c0 = at(p), c1 = at(p + 1), c2 = at(p + 2), c3 = at(p + 3);
    if (c0 <= 0x7F) return 1;
    if (in(c0, 0xC2, 0xDF)) return in(c1, 0x80, 0xBF) ? 2 : 0;
    if (c0 == 0xE0) return in(c1, 0xA0, 0xBF) && in(c2, 0x80, 0xBF) ? 3 : 0;
    if (in(c0, 0xE1, 0xEC) || in(c0, 0xEE, 0xEF)) return in(c1, 0x80, 0xBF) && in(c2, 0x80, 0xBF) ? 3 : 0;
    if (c0 == 0xED) return in(c1, 0x80, 0x9F) && in(c2, 0x80, 0xBF) ? 3 : 0;
    if (c0 == 0xF0) return in(c1, 0x90, 0xBF) && in(c2, 0x80, 0xBF) && in(c3, 0x80, 0xBF) ? 4 : 0;
    if (in(c0, 0xF1, 0xF3)) return in(c1, 0x80, 0xBF) && in(c2, 0x80, 0xBF) && in(c3, 0x80, 0xBF) ? 4 : 0;
    if (c0 == 0xF4) return in(c1, 0x80, 0x8F) && in(c2, 0x80, 0xBF) && in(c3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

// Tells whether a text is one JSON document (RFC 8259) nesting at most
// kMaxDepth deep; builds nothing.
class Recogniser {
public:
    explicit Recogniser(std::string_view s) : s_(s) {}
    bool Document() {
        if (!Value(0)) return false;
        Blanks();
        return p_ == s_.size();
    }

private:
    char Peek() const { return p_ < s_.size() ? s_[p_] : '\0'; }
    bool Eat(char c) {
        if (p_ < s_.size() && s_[p_] == c) return ++p_, true;
        return false;
    }
    void Blanks() {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r') ++p_;
    }
    bool Word(std::string_view w) {
        if (s_.substr(p_, w.size()) != w) return false;
        p_ += w.size();
        return true;
    }
    bool Value(int depth) {
        Blanks();
        const char c = Peek();
        if (c == '{' || c == '[') {
            if (depth == velk::lsp::kMaxDepth) return false;
            ++p_;
            const char close = c == '{' ? '}' : ']';
            Blanks();
            if (Eat(close)) return true;
            for (;;) {
                if (c == '{') {
                    Blanks();
                    if (!String()) return false;
                    Blanks();
                    if (!Eat(':')) return false;
                }
                if (!Value(depth + 1)) return false;
                Blanks();
                if (Eat(close)) return true;
                if (!Eat(',')) return false;
            }
        }
        if (c == '"') return String();
        if (c == 't') return Word("true");
        if (c == 'f') return Word("false");
        if (c == 'n') return Word("null");
        return Number();
    }
    bool Digit() const { return Peek() >= '0' && Peek() <= '9'; }
    bool Number() {
        Eat('-');
        if (Eat('0')) {
        } else if (Digit()) {
            while (Digit()) ++p_;
        } else {
            return false;
        }
        if (Eat('.')) {
            if (!Digit()) return false;
            while (Digit()) ++p_;
        }
        if (Eat('e') || Eat('E')) {
            if (!Eat('+')) Eat('-');
            if (!Digit()) return false;
            while (Digit()) ++p_;
        }
        return true;
    }
    int Hex4() {
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Peek();
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return -1;
            v = v * 16 + d;
            ++p_;
        }
        return v;
    }
    bool String() {
        if (!Eat('"')) return false;
        for (;;) {
            if (p_ >= s_.size()) return false;
            const unsigned char c = static_cast<unsigned char>(s_[p_]);
            if (c == '"') return ++p_, true;
            if (c < 0x20) return false;
            if (c != '\\') {
                const size_t n = Utf8At(s_, p_);
                if (n == 0) return false;
                p_ += n;
                continue;
            }
            ++p_;
            const char e = Peek();
            ++p_;
            if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos && e != '\0') continue;
            if (e != 'u') return false;
            const int u = Hex4();
            if (u < 0 || (u >= 0xDC00 && u <= 0xDFFF)) return false;
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (!Eat('\\') || !Eat('u')) return false;
                const int low = Hex4();
                if (low < 0xDC00 || low > 0xDFFF) return false;
            }
        }
    }

    std::string_view s_;
    size_t p_ = 0;
};

// The bytes as the writer must give them back: well-formed UTF-8 kept,
// every other byte replaced by U+FFFD.
std::string Repaired(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8At(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<Json> value = velk::lsp::ParseJson(input, &error);
    const bool grammatical = Recogniser(input).Document();
    if (value) {
        if (!grammatical) Fail("the reader accepted what is no JSON document", input);
        const std::string written = value->Dump();
        const std::optional<Json> again = velk::lsp::ParseJson(written);
        if (!again) Fail("the writer's text does not read back", input);
        if (!(*again == *value)) Fail("the value read back differs", input);
        if (again->Dump() != written) Fail("the value read back is written otherwise", input);
        // The accessors the server uses on any message.
        (void)value->GetInt("id");
        (void)value->GetString("method");
        if (const Json* params = value->Get("params")) (void)params->GetNumber("line");
    } else {
        if (error.empty()) Fail("a refusal without a reason", input);
        if (grammatical && error.find("out of range") == std::string::npos)
            Fail("the reader refused a JSON document", input);
    }
    std::string quoted;
    velk::lsp::AppendJsonString(quoted, input);
    const std::optional<Json> text = velk::lsp::ParseJson(quoted);
    if (!text || !text->IsString()) Fail("a written string does not read back", input);
    if (text->AsString() != Repaired(input)) Fail("a written string reads back otherwise", input);
    return 0;
}
