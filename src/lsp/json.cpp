#include "lsp/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace velk::lsp {

namespace {

// The length of the UTF-8 sequence at `p` (shortest form, no surrogate, at
// most U+10FFFF), or 0 when the bytes are none.
size_t Utf8Length(std::string_view s, size_t p) {
    const auto byte = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned c = byte(p);
    auto continuation = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return continuation(p + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned c1 = byte(p + 1);
        if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
        if (c == 0xED && c1 >= 0xA0) return 0;  // a surrogate
        return continuation(p + 1) && continuation(p + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned c1 = byte(p + 1);
        if (c == 0xF0 && c1 < 0x90) return 0;  // overlong
        if (c == 0xF4 && c1 >= 0x90) return 0;  // above U+10FFFF
        return continuation(p + 1) && continuation(p + 2) && continuation(p + 3) ? 4 : 0;
    }
    return 0;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    std::optional<Json> Document() {
        std::optional<Json> v = Value(0);
        if (!v) return std::nullopt;
        SkipBlanks();
        if (p_ != s_.size()) return Fail("garbage after the value");
        return v;
    }
    const std::string& error() const { return error_; }

private:
    std::nullopt_t Fail(const char* why) {
        if (error_.empty()) error_ = std::string(why) + " at offset " + std::to_string(p_);
        return std::nullopt;
    }
    void SkipBlanks() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r')) ++p_;
    }
    bool Literal(std::string_view word) {
        if (s_.substr(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    std::optional<Json> Value(int depth) {
        SkipBlanks();
        if (p_ >= s_.size()) return Fail("a value expected");
        switch (s_[p_]) {
        case '{': return depth >= kMaxDepth ? Fail("nested too deep") : ObjectValue(depth + 1);
        case '[': return depth >= kMaxDepth ? Fail("nested too deep") : ArrayValue(depth + 1);
        case '"': {
            std::string text;
            if (!String(text)) return std::nullopt;
            return Json(std::move(text));
        }
        case 't': if (Literal("true")) return Json(true); break;
        case 'f': if (Literal("false")) return Json(false); break;
        case 'n': if (Literal("null")) return Json(); break;
        default:
            if (s_[p_] == '-' || (s_[p_] >= '0' && s_[p_] <= '9')) return Number();
        }
        return Fail("not a value");
    }

    std::optional<Json> ObjectValue(int depth) {
        ++p_;
        Json::Object members;
        SkipBlanks();
        if (p_ < s_.size() && s_[p_] == '}') {
            ++p_;
            return Json(std::move(members));
        }
        for (;;) {
            SkipBlanks();
            if (p_ >= s_.size() || s_[p_] != '"') return Fail("a member name expected");
            std::string key;
            if (!String(key)) return std::nullopt;
            SkipBlanks();
            if (p_ >= s_.size() || s_[p_] != ':') return Fail("':' expected");
            ++p_;
            std::optional<Json> v = Value(depth);
            if (!v) return std::nullopt;
            members.emplace_back(std::move(key), std::move(*v));
            SkipBlanks();
            if (p_ < s_.size() && s_[p_] == ',') {
                ++p_;
                continue;
            }
            if (p_ < s_.size() && s_[p_] == '}') {
                ++p_;
                return Json(std::move(members));
            }
            return Fail("',' or '}' expected");
        }
    }

    std::optional<Json> ArrayValue(int depth) {
        ++p_;
        Json::Array items;
        SkipBlanks();
        if (p_ < s_.size() && s_[p_] == ']') {
            ++p_;
            return Json(std::move(items));
        }
        for (;;) {
            std::optional<Json> v = Value(depth);
            if (!v) return std::nullopt;
            items.push_back(std::move(*v));
            SkipBlanks();
            if (p_ < s_.size() && s_[p_] == ',') {
                ++p_;
                continue;
            }
            if (p_ < s_.size() && s_[p_] == ']') {
                ++p_;
                return Json(std::move(items));
            }
            return Fail("',' or ']' expected");
        }
    }

    bool Digits() {
        const size_t start = p_;
        while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
        return p_ > start;
    }

    std::optional<Json> Number() {
        const size_t start = p_;
        if (s_[p_] == '-') ++p_;
        if (p_ < s_.size() && s_[p_] == '0') {
            ++p_;
            if (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') return Fail("a leading zero");
        } else if (!Digits()) {
            return Fail("digits expected");
        }
        if (p_ < s_.size() && s_[p_] == '.') {
            ++p_;
            if (!Digits()) return Fail("digits expected after '.'");
        }
        if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
            ++p_;
            if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
            if (!Digits()) return Fail("digits expected in the exponent");
        }
        double value = 0;
        const auto [end, ec] = std::from_chars(s_.data() + start, s_.data() + p_, value);
        if (ec == std::errc::result_out_of_range) {
            // A number too small for a double is near enough 0; one too
            // large has no value.
            if (std::isinf(std::strtod(std::string(s_.substr(start, p_ - start)).c_str(), nullptr)))
                return Fail("a number out of range");
            value = 0;
        } else if (ec != std::errc() || end != s_.data() + p_) {
            return Fail("a bad number");
        }
        return Json(value);
    }

    bool Hex4(uint32_t& v) {
        if (p_ + 4 > s_.size()) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[p_++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    bool Escape(std::string& out) {
        if (p_ >= s_.size()) return Fail("an unfinished escape"), false;
        const char c = s_[p_++];
        switch (c) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': break;
        default: return Fail("a bad escape"), false;
        }
        uint32_t cp = 0;
        if (!Hex4(cp)) return Fail("a bad \\u escape"), false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail("a lone low surrogate"), false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low = 0;
            if (s_.substr(p_, 2) != "\\u") return Fail("a lone high surrogate"), false;
            p_ += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return Fail("a lone high surrogate"), false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, cp);
        return true;
    }

    bool String(std::string& out) {
        ++p_;
        for (;;) {
            if (p_ >= s_.size()) return Fail("an unterminated string"), false;
            const unsigned char c = static_cast<unsigned char>(s_[p_]);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return Fail("a control character in a string"), false;
            if (c == '\\') {
                ++p_;
                if (!Escape(out)) return false;
                continue;
            }
            const size_t n = Utf8Length(s_, p_);
            if (n == 0) return Fail("bytes that are not UTF-8"), false;
            out.append(s_.substr(p_, n));
            p_ += n;
        }
    }

    std::string_view s_;
    size_t p_ = 0;
    std::string error_;
};

void AppendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0) {
        out += std::to_string(static_cast<int64_t>(v));
        return;
    }
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, ec == std::errc() ? static_cast<size_t>(end - buffer) : 0);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            const size_t n = Utf8Length(text, i);
            if (n == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
                continue;
            }
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        ++i;
    }
    out += '"';
}

const Json* Json::Get(std::string_view key) const {
    if (type_ != Type::Object) return nullptr;
    for (const auto& [name, value] : object_)
        if (name == key) return &value;
    return nullptr;
}

std::optional<std::string> Json::GetString(std::string_view key) const {
    const Json* v = Get(key);
    if (v == nullptr || !v->IsString()) return std::nullopt;
    return v->AsString();
}

std::optional<double> Json::GetNumber(std::string_view key) const {
    const Json* v = Get(key);
    if (v == nullptr || !v->IsNumber()) return std::nullopt;
    return v->AsNumber();
}

std::optional<int> Json::GetInt(std::string_view key) const {
    const std::optional<double> v = GetNumber(key);
    if (!v || *v != std::floor(*v) || *v < -2147483648.0 || *v > 2147483647.0) return std::nullopt;
    return static_cast<int>(*v);
}

Json& Json::Set(std::string key, Json value) {
    if (type_ != Type::Object) *this = MakeObject();
    for (auto& [name, member] : object_) {
        if (name == key) {
            member = std::move(value);
            return *this;
        }
    }
    object_.emplace_back(std::move(key), std::move(value));
    return *this;
}

void Json::DumpTo(std::string& out) const {
    switch (type_) {
    case Type::Null: out += "null"; return;
    case Type::Bool: out += bool_ ? "true" : "false"; return;
    case Type::Number: AppendNumber(out, number_); return;
    case Type::String: AppendJsonString(out, string_); return;
    case Type::Raw: out += string_; return;
    case Type::Array:
        out += '[';
        for (size_t i = 0; i < array_.size(); ++i) {
            if (i) out += ',';
            array_[i].DumpTo(out);
        }
        out += ']';
        return;
    case Type::Object:
        out += '{';
        for (size_t i = 0; i < object_.size(); ++i) {
            if (i) out += ',';
            AppendJsonString(out, object_[i].first);
            out += ':';
            object_[i].second.DumpTo(out);
        }
        out += '}';
        return;
    }
}

std::string Json::Dump() const {
    std::string out;
    DumpTo(out);
    return out;
}

bool Json::operator==(const Json& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
    case Type::Null: return true;
    case Type::Bool: return bool_ == o.bool_;
    case Type::Number: return number_ == o.number_;
    case Type::String: return string_ == o.string_;
    case Type::Raw: return string_ == o.string_;
    case Type::Array: return array_ == o.array_;
    case Type::Object: return object_ == o.object_;
    }
    return false;
}

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    Reader reader(text);
    std::optional<Json> v = reader.Document();
    if (!v && error) *error = reader.error();
    return v;
}

}  // namespace velk::lsp
