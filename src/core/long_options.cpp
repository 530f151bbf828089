// Long options (--name=value, --version): additions to the letter options.
// Every argument that starts with "--" is one; a name or value we do not
// take is refused with the whole argument, so that no letter option changes
// its meaning.
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "core/assembler.h"
#include "velk_version.h"

namespace velk {

namespace {

// A decimal count 1..2^63; false for anything else.
bool ParseCount(const char* text, uint64_t& value) {
    if (*text < '0' || *text > '9') return false;
    uint64_t v = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
        unsigned digit = static_cast<unsigned>(*text - '0');
        if (v > (UINT64_C(1) << 63) / 10) return false;
        v = v * 10 + digit;
    }
    if (v == 0 || v > (UINT64_C(1) << 63)) return false;
    value = v;
    return true;
}

// "yes" or "no".
bool ParseSwitch(const char* text, bool& value) {
    if (std::strcmp(text, "yes") == 0) value = true;
    else if (std::strcmp(text, "no") == 0) value = false;
    else return false;
    return true;
}

// "yes" or "no" for a group of fast paths.
bool SetPaths(const char* text, FastPaths& paths, std::initializer_list<FastPath> group) {
    bool on = true;
    if (!ParseSwitch(text, on)) return false;
    for (FastPath p : group) paths.Set(p, on);
    return true;
}

bool ParseErrorFormat(const char* text, ErrorFormat& format) {
    if (std::strcmp(text, "velk") == 0) format = ErrorFormat::Velk;
    else if (std::strcmp(text, "gnu") == 0) format = ErrorFormat::Gnu;
    else if (std::strcmp(text, "vc") == 0) format = ErrorFormat::Vc;
    else return false;
    return true;
}

// A file name: anything but nothing.
bool ParseName(const char* text, std::string& name) {
    if (*text == '\0') return false;
    name = text;
    return true;
}

// An address 0..65535: decimal, or hexadecimal after "0x", "$" or "#" as
// in the source.
bool ParseAddress(const char* text, uint16_t& value) {
    std::string_view t(text);
    unsigned base = 10;
    for (std::string_view prefix : {"0x", "0X", "$", "#"}) {
        if (t.substr(0, prefix.size()) == prefix) {
            base = 16;
            t.remove_prefix(prefix.size());
            break;
        }
    }
    if (t.empty()) return false;
    uint32_t v = 0;
    for (char c : t) {
        unsigned digit = 16;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        if (digit >= base) return false;
        v = v * base + digit;
        if (v > 0xFFFF) return false;
    }
    value = static_cast<uint16_t>(v);
    return true;
}

// FILE or FILE,name=NAME: the tape file and the name its blocks carry.
bool ParseTape(const char* text, Options& o) {
    std::string_view t(text);
    const size_t at = t.find(",name=");
    if (!ParseName(std::string(t.substr(0, at)).c_str(), o.tapFileName)) return false;
    o.tapNamed = at != std::string_view::npos;
    o.tapName = o.tapNamed ? std::string(t.substr(at + 6)) : std::string();
    return true;
}

struct LongOption {
    const char* name;  // with the "=" that introduces the value
    bool (*set)(Options&, const char* value);
};

constexpr LongOption kLongOptions[] = {
    {"--limit-expansion-lines=",
     [](Options& o, const char* value) { return ParseCount(value, o.expansionLineLimit); }},
    {"--limit-placed-bytes=", [](Options& o, const char* value) { return ParseCount(value, o.placedByteLimit); }},
    {"--limit-includes=", [](Options& o, const char* value) { return ParseCount(value, o.includeLimit); }},
    {"--fast-paths=", [](Options& o, const char* value) { return o.fastPaths.Parse(value); }},
    // The older switches: pass 2 replay with the paths that came with it,
    // and the parse memo.
    {"--pass2-reuse=",
     [](Options& o, const char* value) {
         return SetPaths(value, o.fastPaths, {FastPath::Replay, FastPath::Lines, FastPath::Registers});
     }},
    {"--parse-memo=", [](Options& o, const char* value) { return SetPaths(value, o.fastPaths, {FastPath::Memo}); }},
    {"--error-format=", [](Options& o, const char* value) { return ParseErrorFormat(value, o.errorFormat); }},
    {"--deps=", [](Options& o, const char* value) { return ParseName(value, o.depsFileName); }},
    {"--limit-errors=", [](Options& o, const char* value) { return ParseCount(value, o.errorLimit); }},
    {"--sld=", [](Options& o, const char* value) { return ParseName(value, o.sldFileName); }},
    {"--sna=", [](Options& o, const char* value) { return ParseName(value, o.snaFileName); }},
    {"--sna-sp=", [](Options& o, const char* value) { return ParseAddress(value, o.snaStack); }},
    {"--tap=", [](Options& o, const char* value) { return ParseTape(value, o); }},
    {"--msx-rom=", [](Options& o, const char* value) { return ParseName(value, o.msxRomFileName); }},
    {"--trs80-cmd=", [](Options& o, const char* value) { return ParseName(value, o.trs80CmdFileName); }},
};

}  // namespace

int LongArgument(Assembler& a, const char* arg) {
    if (std::strcmp(arg, "--version") == 0) {
        a.Printf("%s %s\n", a.profile.programName, VELK_VERSION);
        return 0;
    }
    for (const LongOption& option : kLongOptions) {
        const size_t length = std::strlen(option.name);
        if (std::strncmp(arg, option.name, length) != 0) continue;
        if (option.set(a.opt, arg + length)) return -1;
        break;
    }
    return UnknownOption(a, arg);
}

}  // namespace velk
