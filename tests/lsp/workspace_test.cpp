// Which runs the server makes of a folder: the arguments of velk.args
// (also when the client sends an empty list), an include opened alone
// assembled through its main file (found among the sources or named by
// main=FILE), saved and changed files assembling their runs again, and
// where the reports stand.
#include "server_fixture.h"

namespace velk::lsp::test {
namespace {

// A Z80 instruction: an error at the 8080 level, clean with -x.
constexpr const char* kZ80 = "\tld a,(ix+1)\n";

TEST_F(Folder, AnAbsentOrEmptyArgumentListReadsVelkArgs) {
    Write("velk.args", "# the Z80\n-x\n");
    for (Json options : {Json(), Json::MakeObject(), Json::MakeObject().Set("arguments", Json::MakeArray())}) {
        server_ = Server();
        Start(options);
        EXPECT_EQ(DiagnosticsFor(Open("z.asm", kZ80), "z.asm"), Json::MakeArray()) << options.Dump();
    }
    // A list that says something is taken as given.
    server_ = Server();
    Start(Json::MakeObject().Set("arguments", Json(Json::Array{Json("-x1")})));
    EXPECT_EQ(Messages(DiagnosticsFor(Open("z.asm", kZ80), "z.asm")).size(), 1u);
    // So is velk.args again after a configuration with an empty list.
    std::vector<Json> out = Notify("workspace/didChangeConfiguration",
                                   Json::MakeObject().Set("settings", Json::MakeObject().Set("velk", Json::MakeObject().Set("arguments", Json::MakeArray()))));
    EXPECT_EQ(DiagnosticsFor(out, "z.asm"), Json::MakeArray());
}

TEST_F(Folder, AnIncludeOpenedAloneIsAssembledThroughTheFileThatIncludesIt) {
    Write("src/main.asm", "\tinclude \"src/defs.inc\"\n\tinclude \"src/util.z80\"\nthere:\tnop\n");
    Write("src/defs.inc", "count\tequ 3\n");
    Write("src/util.z80", "\tld a,count\n\tjp there\n");
    Write("other.asm", "\tnop\n");  // includes nothing
    Start();
    std::vector<Json> out = OpenFromDisk("src/util.z80");
    EXPECT_EQ(DiagnosticsFor(out, "src/util.z80"), Json::MakeArray());
    Json hover = At("textDocument/hover", "src/util.z80", 1, 5);
    EXPECT_NE(hover.Dump().find("main.asm:3"), std::string::npos) << hover.Dump();
    // A change of the include is assembled through the main file too.
    out = Notify("textDocument/didChange",
                 Json::MakeObject()
                     .Set("textDocument", Doc(Uri("src/util.z80")).Set("version", 2))
                     .Set("contentChanges", Json(Json::Array{Json::MakeObject().Set("text", "\tjp nowhere\n")})));
    EXPECT_EQ(Messages(DiagnosticsFor(out, "src/util.z80")), (std::vector<std::string>{"Undefined label nowhere"}));
}

TEST_F(Folder, AnOpenMainFileComesBeforeOneFoundOnDisk) {
    Write("a.asm", "\tinclude \"common.inc\"\n");
    Write("b.asm", "\tinclude \"common.inc\"\nthere:\tnop\n");
    Write("common.inc", "\tjp there\n");
    Start();
    // Through a.asm, the first source that includes it.
    EXPECT_EQ(Messages(DiagnosticsFor(OpenFromDisk("common.inc"), "common.inc")).size(), 1u);
    // b.asm opened, and without its label: its run alone speaks for the
    // include now, one report and not one of each run.
    std::vector<Json> out = Open("b.asm", "\tinclude \"common.inc\"\n");
    EXPECT_EQ(Messages(DiagnosticsFor(out, "common.inc")), (std::vector<std::string>{"Undefined label there"}));
    // With its label, the include is clean.
    out = Notify("textDocument/didChange",
                 Json::MakeObject()
                     .Set("textDocument", Doc(Uri("b.asm")).Set("version", 2))
                     .Set("contentChanges", Json(Json::Array{Json::MakeObject().Set("text", "\tinclude \"common.inc\"\nthere:\tnop\n")})));
    EXPECT_EQ(DiagnosticsFor(out, "common.inc"), Json::MakeArray());
}

TEST_F(Folder, MainFilesNamedInVelkArgsComeFirst) {
    // Its name is no source name the index reads: only main=FILE finds it.
    Write("velk.args", "-x\nmain=build/program.txt\n");
    Write("build/program.txt", "\tinclude \"lib.asm\"\nentry:\tret\n");
    Write("lib.asm", "\tdjnz entry\n");
    Start();
    EXPECT_EQ(DiagnosticsFor(OpenFromDisk("lib.asm"), "lib.asm"), Json::MakeArray());
}

TEST_F(Folder, FilesSavedOrChangedOnDiskAssembleTheirRunsAgain) {
    Write("main.asm", "\tinclude \"inc.asm\"\n\tjp there\n");
    Write("inc.asm", "there:\tnop\n");
    const std::vector<Json> registered =
        Start(Json(), Json::MakeObject().Set("workspace", Json::MakeObject().Set(
                                                              "didChangeWatchedFiles", Json::MakeObject().Set("dynamicRegistration", true))));
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].GetString("method"), "client/registerCapability");
    EXPECT_NE(registered[0].Dump().find("workspace/didChangeWatchedFiles"), std::string::npos);
    EXPECT_EQ(DiagnosticsFor(OpenFromDisk("main.asm"), "main.asm"), Json::MakeArray());
    // The include, not open, changes on the disk.
    Write("inc.asm", "elsewhere:\tnop\n");
    std::vector<Json> out = Notify("workspace/didChangeWatchedFiles",
                                   Json::MakeObject().Set("changes", Json(Json::Array{Json::MakeObject().Set("uri", Uri("inc.asm")).Set("type", 2)})));
    EXPECT_EQ(Messages(DiagnosticsFor(out, "main.asm")), (std::vector<std::string>{"Undefined label there"}));
    // Saved back: the main file's run reads it again.
    Write("inc.asm", "there:\tnop\n");
    out = Notify("textDocument/didSave", Json::MakeObject().Set("textDocument", Doc(Uri("inc.asm"))));
    EXPECT_EQ(DiagnosticsFor(out, "main.asm"), Json::MakeArray());
    // velk.args changed on the disk: its options take effect.
    EXPECT_EQ(Messages(DiagnosticsFor(Open("z.asm", kZ80), "z.asm")).size(), 1u);
    Write("velk.args", "-x\n");
    out = Notify("workspace/didChangeWatchedFiles",
                 Json::MakeObject().Set("changes", Json(Json::Array{Json::MakeObject().Set("uri", Uri("velk.args")).Set("type", 1)})));
    EXPECT_EQ(DiagnosticsFor(out, "z.asm"), Json::MakeArray());
    // A client without dynamic registration is asked for nothing.
    server_ = Server();
    EXPECT_TRUE(Start().empty());
}

TEST_F(Folder, AnUndefinedLabelStandsWhereItsNameIsFirstUsed) {
    Write("main.asm", "\tnop\n\tinclude \"util.z80\"\n\tld a,300\n\tld b,(ix+1000)\n\tdb 1,300\n");
    Write("util.z80", "\tnop\n\tjp  missing\n\tjp missing\n");
    Start(Json::MakeObject().Set("arguments", Json(Json::Array{Json("-x")})));
    std::vector<Json> out = OpenFromDisk("main.asm");
    const Json util = DiagnosticsFor(out, "util.z80");
    ASSERT_EQ(Messages(util), (std::vector<std::string>{"Undefined label missing"})) << util.Dump();
    EXPECT_EQ(Span(*util.AsArray()[0].Get("range")), "1:5-12");  // the name, at its first use
    const Json* related = util.AsArray()[0].Get("relatedInformation");
    ASSERT_TRUE(related && related->IsArray() && related->AsArray().size() == 1) << util.Dump();
    EXPECT_EQ(related->AsArray()[0].Get("location")->GetString("uri"), Uri("main.asm"));
    EXPECT_EQ(Span(*related->AsArray()[0].Get("location")->Get("range")), "1:0-19");  // the include line
    // A value out of range: the one operand that holds a value, else the line.
    const Json main = DiagnosticsFor(out, "main.asm");
    std::vector<std::string> spans;
    for (const Json& d : main.AsArray()) spans.push_back(Span(*d.Get("range")));
    EXPECT_EQ(spans, (std::vector<std::string>{"2:6-9", "3:6-15", "4:0-9"})) << main.Dump();
}

TEST_F(Folder, ANameUsedFirstInTheMainFileHasNoRelatedPlace) {
    Start();
    const Json d = DiagnosticsFor(Open("m.asm", "\tnop\n\tjp gone ; gone\n"), "m.asm");
    ASSERT_EQ(d.AsArray().size(), 1u);
    EXPECT_EQ(Span(*d.AsArray()[0].Get("range")), "1:4-8");
    EXPECT_FALSE(d.AsArray()[0].Get("relatedInformation"));
}

}  // namespace
}  // namespace velk::lsp::test
