#include "core/output_writers.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/assembler.h"

namespace velk {

namespace {

constexpr int kRecordBytes = 32;
constexpr char kDigits[] = "0123456789ABCDEF";

bool Used(Assembler& a, int address) { return (GetByte(a, address) & 0x100) != 0; }

[[noreturn]] void CannotCreate(Assembler& a, const std::string& name) {
    a.Printf("Can't create output file %s.\n", name.c_str());
    ExitRun(2);
}

std::unique_ptr<OutStream> Open(Assembler& a, const std::string& name) {
    std::unique_ptr<OutputFile> file = a.fs.Create(name);
    if (!file) CannotCreate(a, name);
    return std::make_unique<OutStream>(std::move(file), name);
}

// Write errors show when the buffered data reaches the file.
void Finish(Assembler& a, OutStream& out) {
    if (!out.Close()) CannotCreate(a, out.Name());
}

void AnnounceWriting(Assembler& a, int format, const std::string& name) {
    if (a.opt.Verbose) a.Printf("Writing %s file \"%s\".\n", BinFormatNames[format], name.c_str());
}

void AnnounceStart(Assembler& a) {
    int32_t start = a.dir.StartAddress;
    if (a.opt.Verbose && start != -1) {
        a.Printf("Program start address is at $%04x (%u).\n", static_cast<unsigned>(start),
                 static_cast<unsigned>(start));
    }
}

// Without an end address, a zero fill byte makes address 0 the start.
void ApplyStartRule(Assembler& a) {
    if (a.dir.StartAddress == -1 && a.opt.Filler == 0) a.dir.StartAddress = 0;
}

// Calls emit(start, count) for every record: a run of used cells of at most
// 32 bytes that never crosses a 32-byte boundary.
template <typename EmitRecord>
void ForEachRecord(Assembler& a, int size, EmitRecord emit) {
    int address = 0;
    for (;;) {
        address = NextUsed(a, address, size);
        if (address >= size) break;
        int start = address++;
        while (address < size && address % kRecordBytes != 0 && Used(a, address) &&
               address - start < kRecordBytes) {
            ++address;
        }
        emit(start, address - start);
    }
}

// Appends the record's data bytes as upper-case hex; returns their sum.
unsigned PutData(Assembler& a, char*& p, int start, int count) {
    unsigned sum = 0;
    for (int i = 0; i < count; ++i) {
        unsigned byte = static_cast<unsigned>(GetByte(a, start + i)) & 0xFF;
        sum += byte;
        *p++ = kDigits[byte >> 4];
        *p++ = kDigits[byte & 0xF];
    }
    return sum;
}

unsigned AddressSum(unsigned address) { return ((address >> 8) & 0xFF) + (address & 0xFF); }

void WriteSRecords(Assembler& a, const std::string& name, int size) {
    std::unique_ptr<OutStream> out = Open(a, name);
    AnnounceWriting(a, 1, name);
    unsigned records = 0;
    ForEachRecord(a, size, [&](int start, int count) {
        char line[16 + 2 * kRecordBytes];
        char* p = line + std::snprintf(line, 16, "S1%02X%04X", static_cast<unsigned>(count + 3),
                                       static_cast<unsigned>(start));
        unsigned sum = static_cast<unsigned>(count + 3) + AddressSum(static_cast<unsigned>(start));
        sum += PutData(a, p, start, count);
        p += std::snprintf(p, 4, "%02X\n", ~sum & 0xFF);
        out->Write(std::string_view(line, static_cast<size_t>(p - line)));
        ++records;
    });
    records &= 0xFFFF;
    out->Printf("S503%04X%02X\n", records, ~(3 + AddressSum(records)) & 0xFF);
    ApplyStartRule(a);
    if (a.dir.StartAddress != -1) {
        unsigned start = static_cast<unsigned>(a.dir.StartAddress) & 0xFFFF;
        out->Printf("S903%04X%02X\n", start, ~(3 + AddressSum(start)) & 0xFF);
    }
    AnnounceStart(a);
    Finish(a, *out);
}

void WriteIntelHex(Assembler& a, const std::string& name, int size) {
    std::unique_ptr<OutStream> out = Open(a, name);
    AnnounceWriting(a, 2, name);
    ForEachRecord(a, size, [&](int start, int count) {
        char line[16 + 2 * kRecordBytes];
        char* p = line + std::snprintf(line, 16, ":%02X%04X00", static_cast<unsigned>(count),
                                       static_cast<unsigned>(start));
        unsigned sum = static_cast<unsigned>(count) + AddressSum(static_cast<unsigned>(start));
        sum += PutData(a, p, start, count);
        p += std::snprintf(p, 4, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        out->Write(std::string_view(line, static_cast<size_t>(p - line)));
    });
    ApplyStartRule(a);
    int32_t start32 = a.dir.StartAddress;
    unsigned start = start32 == -1 ? 0 : static_cast<unsigned>(start32) & 0xFFFF;
    out->Printf(":00%04X01%02X\n", start, (0x100 - ((1 + AddressSum(start)) & 0xFF)) & 0xFF);
    AnnounceStart(a);
    Finish(a, *out);
}

// "No code generated." or the range and size, and the start address line.
std::string BinarySummary(Assembler& a, int first, int last) {
    std::string text;
    if (first > last) {
        text = "No code generated.\n";
    } else {
        AppendF(text, "Wrote binary from address $%04x through $%04x.\nTotal size %ld bytes.\n",
                static_cast<unsigned>(first), static_cast<unsigned>(last), static_cast<long>(last - first + 1));
    }
    int32_t start = a.dir.StartAddress;
    if (start != -1) {
        AppendF(text, "Program start address is at $%04x (%u).\n", static_cast<unsigned>(start),
                static_cast<unsigned>(start));
    }
    return text;
}

void WriteBinaryImage(Assembler& a, const std::string& name, int first, int last) {
    std::unique_ptr<OutStream> out = Open(a, name);
    AnnounceWriting(a, 0, name);
    for (int address = first; address <= last; ++address) {
        out->Put(static_cast<char>(GetByte(a, address) & 0xFF));
    }
    Finish(a, *out);
}

void WritePlainBinary(Assembler& a, const std::string& name, int size) {
    if (a.opt.Verbose) {
        a.Printf("Checking binary file boundaries.\n");
        a.console.Flush();
    }
    const int first = NextUsed(a, 0, size);
    const int last = first >= size ? first - 1 : LastUsed(a, first, size);  // first - 1: no code
    std::string summary = BinarySummary(a, first, last);
    if (a.lst.ToFile()) {
        a.lst.outFile->Write(summary);
        NewLine(a);
        a.lst.outFile->Put('\f');
    }
    if (first <= last) WriteBinaryImage(a, name, first, last);
    if (a.opt.Verbose) a.Printf("%s", summary.c_str());
}

}  // namespace

void WriteBinary(Assembler& a, const std::string& name, int format, int size) {
    if (size > 65536) size = 65536;
    switch (format) {
        case 1:
            WriteSRecords(a, name, size);
            break;
        case 2:
            WriteIntelHex(a, name, size);
            break;
        default:
            WritePlainBinary(a, name, size);
            break;
    }
}

}  // namespace velk
