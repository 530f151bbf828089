// JSON values, a strict reader (RFC 8259: nothing more is accepted, and a
// document nests at most kMaxDepth deep) and a writer whose output is
// always valid UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velk::lsp {

class Json {
public:
    // Raw: text written out as it is, made only by the server from values
    // it has already written as JSON (a long list of numbers built without
    // a value for each).
    enum class Type { Null, Bool, Number, String, Array, Object, Raw };
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool b) : type_(Type::Bool), bool_(b) {}
    Json(double n) : type_(Type::Number), number_(n) {}
    Json(int n) : type_(Type::Number), number_(n) {}
    Json(int64_t n) : type_(Type::Number), number_(static_cast<double>(n)) {}
    Json(size_t n) : type_(Type::Number), number_(static_cast<double>(n)) {}
    Json(const char* s) : type_(Type::String), string_(s) {}
    Json(std::string s) : type_(Type::String), string_(std::move(s)) {}
    Json(std::string_view s) : type_(Type::String), string_(s) {}
    Json(Array a) : type_(Type::Array), array_(std::move(a)) {}
    Json(Object o) : type_(Type::Object), object_(std::move(o)) {}

    static Json MakeObject() { return Json(Object{}); }
    static Json MakeArray() { return Json(Array{}); }
    static Json MakeRaw(std::string json) {
        Json j;
        j.type_ = Type::Raw;
        j.string_ = std::move(json);
        return j;
    }

    Type type() const { return type_; }
    bool IsNull() const { return type_ == Type::Null; }
    bool IsBool() const { return type_ == Type::Bool; }
    bool IsNumber() const { return type_ == Type::Number; }
    bool IsString() const { return type_ == Type::String; }
    bool IsArray() const { return type_ == Type::Array; }
    bool IsObject() const { return type_ == Type::Object; }

    bool AsBool() const { return bool_; }
    double AsNumber() const { return number_; }
    const std::string& AsString() const { return string_; }
    const Array& AsArray() const { return array_; }
    const Object& AsObject() const { return object_; }

    // An object's member, or null when this is no object or has no such member.
    const Json* Get(std::string_view key) const;
    // The member's text, number or flag when it is of that type.
    std::optional<std::string> GetString(std::string_view key) const;
    std::optional<double> GetNumber(std::string_view key) const;
    // A whole number in the range of an int (positions, versions).
    std::optional<int> GetInt(std::string_view key) const;

    // Adds (or replaces) an object's member; returns *this for chaining.
    Json& Set(std::string key, Json value);
    void Push(Json value) { array_.push_back(std::move(value)); }

    std::string Dump() const;
    void DumpTo(std::string& out) const;

    bool operator==(const Json& other) const;

private:
    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    Array array_;
    Object object_;
};

inline constexpr int kMaxDepth = 128;

// The value of a whole document, or nothing with `error` telling why.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

// Appends `text` as a JSON string; bytes that are not UTF-8 become U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace velk::lsp
