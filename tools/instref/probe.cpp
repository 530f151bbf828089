/*
 * Feeds generated statements to the assembler's run function over an in-memory file system and
 * reads the answers back from its text output. FirstPassErrors sends many statements as one source
 * and maps each reported line number back to its statement. AssembleAlone sends a single statement
 * and checks the listing's bytes against the binary. Both parse fixed text layouts, so a change in
 * the report or listing format has to be followed here.
 */
#include "probe.h"

#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "core/assembler.h"
#include "core/console.h"
#include "core/file_system.h"
#include "i80/messages.h"

namespace velk::instref {

namespace {

constexpr const char* kSource = "t.asm";
constexpr const char* kListing = "t.lst";
constexpr const char* kBinary = "t.bin";
// With -c the source text starts after the address (7), the bytes (16), the
// cycle field (5) and the marker (1).
constexpr size_t kBytesColumn = 7;
// 7 + 16 = 23 for the cycle field; 23 + 5 + 1 = 29 for the text.
constexpr size_t kCyclesColumn = 23;
constexpr size_t kTextColumn = 29;

struct RunOutput {
    int exitCode = 0;
    std::string out;
    std::map<std::string, std::string> files;
};

RunOutput Run(const std::string& source, std::vector<std::string> options) {
    MemoryFileSystem fs;
    fs.files[kSource] = source;
    StringConsole console;
    // Must come before the loop below: args holds pointers into these strings, which a later
    // push_back could invalidate.
    options.push_back(kSource);
    std::vector<const char*> args;
    for (const std::string& o : options) args.push_back(o.c_str());
    RunOutput r;
    r.exitCode = run(kVelkProfile, args, console, fs);
    r.out = std::move(console.out);
    r.files = std::move(fs.files);
    return r;
}

std::vector<std::string> Options(int level, Jumps jumps) {
    std::vector<std::string> options{"-x" + std::to_string(level), "-q"};
    if (jumps == Jumps::AsWritten) options.push_back("-n");
    return options;
}

// AssembleAlone searches the listing for this exact text, indentation included.
std::string Statement(const std::string& line) { return "    " + line; }

// The number of an error text, -1 for a text that is no numbered error.
int ErrorNumber(std::string_view text) {
    // The match is exact, so the caller strips the report's closing full stop first.
    for (int i = 1; i < 29; ++i) {
        if (text == i80::ErrorMssg[i]) return i;
    }
    return -1;
}

// Reads a report line `"t.asm",12 : Syntax error.`; false for other lines.
bool ParseReport(const std::string& l, size_t& line, int& error) {
    const std::string prefix = std::string("\"") + kSource + "\",";
    if (l.compare(0, prefix.size(), prefix) != 0) return false;
    size_t pos = prefix.size();
    size_t number = 0;
    while (pos < l.size() && l[pos] >= '0' && l[pos] <= '9') number = number * 10 + size_t(l[pos++] - '0');
    const std::string_view separator = " : ";
    if (number == 0 || l.compare(pos, separator.size(), separator) != 0) return false;
    std::string_view text(l);
    text.remove_prefix(pos + separator.size());
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    line = number;
    // An unknown message gives -1 but still counts as a report, so its line is not taken for
    // accepted.
    error = ErrorNumber(text);
    return true;
}

std::string HexField(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < 8; ++i) {
        // The field is 16 characters wide: 8 bytes fill it, while 9 or more show as 7 bytes (14
        // digits) and "..".
        if (bytes.size() > 8 && i == 7) return out + "..";
        out += kDigits[static_cast<unsigned char>(bytes[i]) >> 4];
        out += kDigits[static_cast<unsigned char>(bytes[i]) & 15];
    }
    return out;
}

// The listing's cycle field: " [19]", " [  ]" (99) or blanks (0).
int ParseCycles(const std::string& field) {
    if (field == "     ") return 0;
    if (field == " [  ]") return 99;
    if (field.size() == 5 && field.compare(0, 2, " [") == 0 && field[4] == ']') return std::stoi(field.substr(2, 2));
    throw std::runtime_error("unreadable cycle field '" + field + "'");
}

}  // namespace

std::vector<int> FirstPassErrors(const std::vector<std::string>& lines, int level, Jumps jumps) {
    std::string source;
    // One source line per statement, so a report for line n belongs to lines[n - 1].
    for (const std::string& line : lines) source += Statement(line) + "\n";
    const RunOutput r = Run(source, Options(level, jumps));
    std::vector<int> errors(lines.size(), 0);
    std::istringstream out(r.out);
    for (std::string l; std::getline(out, l);) {
        size_t line = 0;
        int error = 0;
        // Only the first report for a statement is kept, and a -1 also blocks later ones. Reports
        // beyond the last statement are dropped.
        if (ParseReport(l, line, error) && line <= lines.size() && errors[line - 1] == 0) errors[line - 1] = error;
    }
    return errors;
}

std::optional<Listed> AssembleAlone(const std::string& line, int level, Jumps jumps) {
    std::vector<std::string> options = Options(level, jumps);
    for (const char* o : {"-c", "-l", "-h0", "-w200", "-z"}) options.push_back(o);
    const std::string statement = Statement(line);
    const RunOutput r = Run(statement + "\n", options);
    if (r.exitCode != 0) return std::nullopt;
    auto binary = r.files.find(kBinary);
    auto listing = r.files.find(kListing);
    // Refusal and an empty result are normal answers; the exceptions below mean that the output
    // did not have the expected form.
    if (binary == r.files.end() || binary->second.empty()) return std::nullopt;
    if (listing == r.files.end()) throw std::runtime_error("no listing for '" + line + "'");
    std::istringstream in(listing->second);
    for (std::string l; std::getline(in, l);) {
        // The text must match through to the end of the line, which passes over headings and other
        // listing lines.
        if (l.size() < kTextColumn || l.compare(kTextColumn, std::string::npos, statement) != 0) continue;
        Listed result{binary->second, ParseCycles(l.substr(kCyclesColumn, 5))};
        std::string field = l.substr(kBytesColumn, 16);
        // For an all-blank field find_last_not_of gives npos, and npos + 1 is 0, so the whole
        // field is erased.
        field.erase(field.find_last_not_of(' ') + 1);
        // Guards the column constants: if the layout shifted, the cycle count would be read from
        // the wrong place too.
        if (field != HexField(result.bytes)) {
            throw std::runtime_error("listing and binary disagree for '" + line + "'");
        }
        return result;
    }
    throw std::runtime_error("'" + line + "' is missing from its listing");
}

}  // namespace velk::instref
