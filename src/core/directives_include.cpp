// The include directive: source files through the file stack, binary files
// copied into the image, and S-record and Intel-hex files decoded into it.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/assembler.h"
#include "core/error_numbers.h"
#include "core/text_case.h"
#include "core/directives.h"
#include "core/out_stream.h"

namespace velk {

namespace {

constexpr int kMaxIncludeBytes = 16384;
constexpr size_t kMaxRecordLine = 127;

bool IsSeparator(Assembler& a, char c) { return c != '\0' && std::strchr(a.profile.separators, c) != nullptr; }

// Walks the include path; the first prefix under which the name exists wins.
bool FindInclude(Assembler& a, const std::string& name, std::string& found) {
    const std::string& path = a.opt.includePath;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t semi = path.find(';', pos);
        if (semi == std::string::npos) {
            semi = path.size();
            if (semi == pos && pos != 0) break;  // a ';' at the very end adds no prefix
        }
        std::string candidate = path.substr(pos, semi - pos);
        if (!candidate.empty() && !IsSeparator(a, candidate.back())) candidate += '/';
        candidate += name;
        if (candidate.size() > static_cast<size_t>(a.profile.maxFileName)) candidate.resize(a.profile.maxFileName);
        if (FileExists(a, candidate)) {
            found = std::move(candidate);
            return true;
        }
        pos = semi + 1;
    }
    return false;
}

enum class Reader { Source, Binary, Records };

Reader ChooseReader(const std::string& path) {
    size_t dot = path.rfind('.');
    std::string_view ext = dot == std::string::npos ? std::string_view(path) : std::string_view(path).substr(dot);
    if (ext == ".bin") return Reader::Binary;
    if (ext == ".s19" || ext == ".hex") return Reader::Records;
    return Reader::Source;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The pair of hexadecimal digits at `column`; -1 when it is not one.
int Pair(std::string_view line, size_t column) {
    if (column + 1 >= line.size()) return -1;
    int hi = HexDigit(line[column]), lo = HexDigit(line[column + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// What a data record says: where its data start in the line, how many bytes,
// for which address, and the checksum rule.
struct Record {
    size_t dataColumn = 0;
    int count = 0;     // data bytes
    int address = 0;
    int sum = 0;       // count and address bytes, summed
    bool intel = false;
};

// 0: a data record in `r`; -1: a line to skip; else an error number.
int ParseHeader(std::string_view line, Record& r) {
    if (line.empty() || line[0] == ';') return -1;
    int count = 0, hi = 0, lo = 0;
    if (line[0] == ':') {
        int type = Pair(line, 7);
        if (type < 0) return kBadRecord;
        if (type != 0) return -1;
        count = Pair(line, 1);
        if (count < 1 || count > 56) return kBadRecord;
        hi = Pair(line, 3), lo = Pair(line, 5);
        r = {9, count, 0, count, true};
    } else if (line[0] == 'S') {
        if (line.size() < 2 || line[1] != '1') return -1;
        count = Pair(line, 2);
        if (count < 4 || count > 59) return kBadRecord;
        hi = Pair(line, 4), lo = Pair(line, 6);
        r = {8, count - 3, 0, count, false};
    } else {
        return kBadRecord;
    }
    if (hi < 0 || lo < 0) return kBadRecord;
    r.address = hi * 256 + lo;
    r.sum += hi + lo;
    return 0;
}

struct RecordReader {
    Assembler& a;
    int allowance = kMaxIncludeBytes;
    bool placed = false;
    int nextAddress = 0;  // the address after the previous record's last byte

    // Places one data record at the emission point; 0 or an error number.
    int Place(std::string_view line, const Record& r) {
        if (placed) a.mem.ByteCount += r.address - nextAddress;
        placed = true;
        nextAddress = (r.address + r.count) & 0xFFFF;
        int sum = r.sum;
        size_t column = r.dataColumn;
        for (int i = 0; i < r.count; ++i, column += 2) {
            int byte = Pair(line, column);
            if (byte < 0) return kBadRecord;
            // Past the allowance the data are still checked but no longer placed.
            if (allowance > 0) {
                EmitB(a, byte);
                --allowance;
            }
            sum += byte;
        }
        int check = Pair(line, column);
        int want = r.intel ? (-sum) & 0xFF : (~sum) & 0xFF;
        return check == want ? 0 : kBadRecord;
    }

    int Line(std::string_view line) {
        Record r;
        int status = ParseHeader(line, r);
        if (status < 0) return 0;
        if (status > 0) return status;
        return Place(line, r);
    }
};


// The lines of a record file, read block by block in text mode (CR LF
// becomes LF): at most 127 characters each, the line feed included. A pipe
// or a device ends after kStreamLimit bytes, as if its end had come.
class RecordLines {
public:
    explicit RecordLines(InputFile& file) : file_(file), stream_(!file.RegularSize()) {}

    // False at the end of the file.
    bool Next(std::string& line) {
        line.clear();
        while (line.size() < kMaxRecordLine) {
            int c = Get();
            if (c < 0) break;
            line += static_cast<char>(c);
            if (c == '\n') break;
        }
        return !line.empty();
    }

private:
    int Peek() {
        if (pos_ == end_ && !Fill()) return -1;
        return static_cast<unsigned char>(block_[pos_]);
    }
    int Get() {
        int c = Peek();
        if (c < 0) return c;
        ++pos_;
        if (c == '\r' && Peek() == '\n') return Get();
        return c;
    }
    bool Fill() {
        if (ended_ || (stream_ && total_ >= kStreamLimit)) return false;
        end_ = file_.Read(block_, sizeof block_);
        pos_ = 0;
        total_ += end_;
        ended_ = end_ == 0;
        return !ended_;
    }

    InputFile& file_;
    bool stream_;
    bool ended_ = false;
    char block_[8192];
    size_t pos_ = 0, end_ = 0;
    uint64_t total_ = 0;
};

}  // namespace

int Include(Assembler& a, int) {
    std::string name;
    if (!a.vs.Empty()) {
        name = std::move(a.vs.Top().text);
        Pop(a);
    }
    // Past the run's bound the include is not carried out; the pass ends
    // before the next line.
    if (++a.src.includes > a.opt.includeLimit) return 0;
    std::string path;
    if (!FindInclude(a, name, path)) return kNotFound;
    // velk-dos knows a file by its lower-case name: that is the name it shows
    // and the one whose extension chooses the reader (DATA.BIN is binary).
    const std::string shown = a.profile.lowerCaseNames ? AsciiLower(path) : path;
    Reader reader = ChooseReader(shown);
    if (reader == Reader::Source) {
        // The source reader reports its own failures (file, nesting depth).
        PushFile(a, path);
        return 0;
    }
    if (a.opt.Verbose && !a.opt.Quiet) a.console.Err(Format("\rReading from file \"%s\"\n", shown.c_str()));
    return reader == Reader::Binary ? IncludeBinary(a, path) : IncludeRecords(a, path);
}

int IncludeBinary(Assembler& a, const std::string& path) {
    // Only what the image can take is read: a device never ends.
    std::string data;
    if (ReadPrefix(a.fs, path, data, kMaxIncludeBytes) != ReadStatus::Ok) return kNotFound;
    NoteRead(a, path);
    for (char c : data) EmitB(a, static_cast<uint8_t>(c));
    return a.mem.Overwrite;
}

int IncludeRecords(Assembler& a, const std::string& path) {
    std::unique_ptr<InputFile> file = a.fs.Open(path);
    if (!file) return kNotFound;
    NoteRead(a, path);
    RecordLines lines(*file);
    RecordReader reader{a};
    std::string text;
    int lineCount = 0;
    // Reading stops once the allowance is spent (later records could place
    // nothing); each record line counts toward the lines includes deliver.
    while (reader.allowance > 0 && a.src.expansionLines <= a.opt.expansionLineLimit && lines.Next(text)) {
        ++a.src.expansionLines;
        std::string_view line(text);
        if (line.back() == '\n') line.remove_suffix(1);
        ++lineCount;
        if (!a.opt.Quiet) ShowProgress(a, lineCount);
        if (int err = reader.Line(line)) return err;
    }
    return a.mem.Overwrite;
}

}  // namespace velk
