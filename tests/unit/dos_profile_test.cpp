// What velk-dos does with file names: the names it derives and creates, the
// names it shows, the directory separators and the 79-character limit, each
// next to what velk does with the same command line.
#include <gtest/gtest.h>

#include <sstream>

#include <set>

#include "support/test_support.h"

namespace velk::test {
namespace {

std::set<std::string> Created(const RunResult& r) {
    std::set<std::string> names;
    for (const auto& [name, text] : r.files) names.insert(name);
    return names;
}

// The names of the files a run creates, with `source` holding " nop" and the
// directory Sub present.
std::set<std::string> CreatedBy(const Profile& profile, const std::vector<std::string>& args, const std::string& source,
                                int& exitCode) {
    MemoryFileSystem fs;
    fs.files[source] = " nop\n";
    fs.directories["Sub"] = true;
    StringConsole console;
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    exitCode = run(profile, argv, console, fs);
    std::set<std::string> names;
    for (const auto& [name, text] : fs.files)
        if (name != source) names.insert(name);
    return names;
}

// Default names come from the source name: velk-dos writes them in lower case
// beside the source, in the directory as it is spelled; backslash and colon
// end a directory, so a dot before them starts no extension.
TEST(DosNames, DefaultNamesOfTheCreatedFiles) {
    struct Case {
        const Profile* profile;
        std::vector<std::string> args;
        std::string source;  // the file present
        std::set<std::string> created;
    };
    const Case cases[] = {
        {&kVelkDosProfile, {"Prog.ASM"}, "Prog.ASM", {"prog.lst", "prog.bin"}},
        {&kVelkProfile, {"Prog.ASM"}, "Prog.ASM", {"Prog.lst", "Prog.bin"}},
        {&kVelkDosProfile, {"-g", "-s2", "Sub/Prog.Z80"}, "Sub/Prog.Z80", {"Sub/prog.lst", "Sub/prog.hex", "Sub/prog.dbg"}},
        {&kVelkDosProfile, {"-g", "-s1", "PROG"}, "PROG.a80", {"prog.lst", "prog.s19", "prog.dbg"}},
        {&kVelkDosProfile, {"-g", "-oOUT.HEX", "-s2", "Prog.asm"}, "Prog.asm", {"prog.lst", "OUT.HEX", "OUT.dbg"}},
        {&kVelkDosProfile, {"-lMain.LST", "Prog.asm"}, "Prog.asm", {"Main.LST", "prog.bin"}},
        {&kVelkDosProfile, {"x.y\\Prog"}, "x.y\\Prog", {"x.y\\prog.lst", "x.y\\prog.bin"}},
        {&kVelkProfile, {"x.y\\Prog"}, "x.y\\Prog", {"x.lst", "x.bin"}},
        {&kVelkDosProfile, {"-g", "A:B.C:Prog"}, "A:B.C:Prog", {"A:B.C:prog.lst", "A:B.C:prog.bin", "A:B.C:prog.dbg"}},
        {&kVelkProfile, {"-g", "A:B.C:Prog"}, "A:B.C:Prog", {"A:B.lst", "A:B.bin", "A:B.dbg"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        int exitCode = -1;
        EXPECT_EQ(CreatedBy(*c.profile, args, c.source, exitCode), c.created) << c.args.back();
        EXPECT_EQ(exitCode, 0) << c.args.back();
    }
}

// Every place a source name is shown: reports, the undefined-label line, the
// progress messages of -v (source, binary and record includes alike) and the
// name records of the debug file.
TEST(DosNames, SourceNamesAreShownInLowerCase) {
    const std::map<std::string, std::string> files{
        {"Main.ASM", " include \"Part.INC\"\n include \"Blob.bin\"\n include \"Recs.HEX\"\n dw Nowhere\n"},
        {"Inc/Part.INC", " nop\n db 300\n"},
        {"Blob.bin", "AB"},
        {"Recs.HEX", ":0100000001FE\n"}};
    const RunResult dos = RunInMemory({"-v", "-g", "-IInc", "Main.ASM"}, files, kVelkDosProfile);
    EXPECT_EQ(dos.exitCode, 3);
    EXPECT_NE(dos.out.find("2: db 300\n\"inc/part.inc\",2 : Value not within allowed range.\n"), std::string::npos)
        << dos.out;
    EXPECT_NE(dos.out.find("File main.asm, Line 4 : Undefined label Nowhere\n"), std::string::npos) << dos.out;
    EXPECT_EQ(dos.err,
              "\rReading from file \"main.asm\"\n\rReading from file \"inc/part.inc\"\n"
              "\rReading from file \"blob.bin\"\n\rReading from file \"recs.hex\"\n");
    const std::string dbg = dos.File("main.dbg");
    EXPECT_NE(dbg.find(std::string("\x08main.asm\x0cinc/part.inc\0", 23)), std::string::npos);

    // velk shows them as written.
    const RunResult velk = RunInMemory({"-v", "-g", "-IInc", "Main.ASM"}, files);
    EXPECT_NE(velk.out.find("\"Inc/Part.INC\",2 : Value"), std::string::npos) << velk.out;
    EXPECT_NE(velk.out.find("File Main.ASM, Line 4 :"), std::string::npos) << velk.out;
    EXPECT_NE(velk.err.find("\"Recs.HEX\""), std::string::npos) << velk.err;
    EXPECT_NE(velk.File("Main.dbg").find("\x08Main.ASM\x0cInc/Part.INC"), std::string::npos);
}

// A prefix that ends in a directory separator is joined to the name as it
// stands; velk-dos counts backslash and colon among the separators.
TEST(DosIncludePath, PrefixesEndingInASeparator) {
    struct Case {
        const Profile* profile;
        const char* option;
        const char* file;
    };
    const Case cases[] = {
        {&kVelkDosProfile, "-Iinc\\", "inc\\x.asm"}, {&kVelkDosProfile, "-Id:", "d:x.asm"},
        {&kVelkDosProfile, "-Iinc", "inc/x.asm"},    {&kVelkDosProfile, "-Iinc/", "inc/x.asm"},
        {&kVelkProfile, "-Iinc\\", "inc\\/x.asm"},    {&kVelkProfile, "-Id:", "d:/x.asm"},
    };
    for (const Case& c : cases) {
        const RunResult r =
            RunInMemory({"-q", c.option, "t.asm"}, {{"t.asm", " include \"x.asm\"\n"}, {c.file, " db 7\n"}}, *c.profile);
        EXPECT_EQ(r.exitCode, 0) << c.option << " " << c.file << "\n" << r.out;
        EXPECT_EQ(Hex(r.File("t.bin")), "07") << c.option << " " << c.file;
    }
}

// Names hold at most 79 characters in velk-dos (259 in velk): the source, the
// listing, output and debug names, and every include candidate are cut.
// A name to write longer than the program's limit (79 characters for
// velk-dos, 259 for velk) is refused whole: cutting it could name any file.
TEST(DosNames, NamesToWriteOverTheLimitAreRefused) {
    struct Case {
        const Profile* profile;
        std::string option;
        bool written;
    };
    const Case cases[] = {
        {&kVelkDosProfile, "-l" + std::string(79, 'l'), true},  {&kVelkDosProfile, "-l" + std::string(80, 'l'), false},
        {&kVelkDosProfile, "-o" + std::string(80, 'o'), false}, {&kVelkProfile, "-l" + std::string(259, 'l'), true},
        {&kVelkProfile, "-l" + std::string(260, 'l'), false},    {&kVelkProfile, "-o" + std::string(300, 'o'), false},
        // The debug name is the output name with .dbg for its extension.
        {&kVelkDosProfile, "-g -o" + std::string(75, 'o') + ".hexxyz", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"-q"};
        std::istringstream words(c.option);
        for (std::string w; words >> w;) args.push_back(w);
        args.push_back("t.asm");
        const RunResult r = RunInMemory(args, {{"t.asm", " nop\n"}}, *c.profile);
        EXPECT_EQ(r.exitCode, c.written ? 0 : 2) << c.option << "\n" << r.out;
        if (!c.written) {
            EXPECT_NE(r.out.find("Can't create output file "), std::string::npos) << c.option;
            EXPECT_TRUE(Created(r).empty()) << c.option;
        }
    }

    // A source name is still cut: an include candidate after the prefix and
    // the name are joined.
    const std::string longName = "dir/" + std::string(90, 'i');
    const std::map<std::string, std::string> files{{"t.asm", " include \"" + longName + "\"\n"},
                                                   {longName.substr(0, 79), " db 1\n"},
                                                   {longName, " db 2\n"}};
    EXPECT_EQ(Hex(RunInMemory({"-q", "t.asm"}, files, kVelkDosProfile).File("t.bin")), "01");
    EXPECT_EQ(Hex(RunInMemory({"-q", "t.asm"}, files).File("t.bin")), "02");
}

}  // namespace
}  // namespace velk::test
