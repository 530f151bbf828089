// The navigation at its edges: a macro's parameter that shares its name
// with a name of the program, the case of words with and without -i,
// lines with characters beyond ASCII and CRLF line ends, and documents
// that no run has assembled.
#include <map>

#include "server_fixture.h"

namespace velk::lsp::test {
namespace {

class Edges : public Folder {
protected:
    void Begin(std::vector<std::string> arguments) {
        Json::Array list;
        for (const std::string& a : arguments) list.push_back(Json(a));
        Start(Json::MakeObject().Set("arguments", Json(std::move(list))));
    }
    Json Rename(const std::string& file, int line, int character, const std::string& newName) {
        return At("textDocument/rename", file, line, character, Json::MakeObject().Set("newName", newName));
    }
    // Semantic tokens as "line:start+length" -> "type/modifiers".
    std::map<std::string, std::string> Tokens(const std::string& file) {
        static const char* const types[] = {"function", "variable", "macro",    "parameter", "struct", "property",
                                            "keyword",  "register", "condition", "number",   "string", "comment"};
        const std::optional<Json> result = ParseJson(Result("textDocument/semanticTokens/full", file).Dump());
        std::map<std::string, std::string> out;
        if (!result || !result->Get("data")) return out;
        const Json::Array& data = result->Get("data")->AsArray();
        int line = 0, start = 0;
        for (size_t i = 0; i + 4 < data.size(); i += 5) {
            const int dl = static_cast<int>(data[i].AsNumber());
            start = dl ? static_cast<int>(data[i + 1].AsNumber()) : start + static_cast<int>(data[i + 1].AsNumber());
            line += dl;
            out[std::to_string(line) + ":" + std::to_string(start) + "+" + std::to_string(static_cast<int>(data[i + 2].AsNumber()))] =
                std::string(types[static_cast<int>(data[i + 3].AsNumber())]) + "/" + std::to_string(static_cast<int>(data[i + 4].AsNumber()));
        }
        return out;
    }
};

TEST_F(Edges, AParameterUseIsNotTheProgramsNameOfTheSameSpelling) {
    // With -i a parameter is recognised in any case in the body.
    struct Case {
        bool ignoreCase;
        const char* global;  // the equate, also the word used in the body
        const char* parameter;
    } cases[] = {{false, "n", "n"}, {true, "N", "n"}};
    for (const Case& c : cases) {
        server_ = Server();
        Begin(c.ignoreCase ? std::vector<std::string>{"-x", "-i"} : std::vector<std::string>{"-x"});
        const std::string g = c.global, p = c.parameter;
        const std::string text = g + "\tequ 5\n" +               // 0
                                 "wait\tmacro " + p + "\n" +     // 1
                                 "\tld b," + g + "\n" +          // 2: the parameter
                                 "\tendm\n" +                    // 3
                                 "\twait 3\n" +                  // 4
                                 "\tld a," + g + "\n";           // 5: the equate
        ASSERT_EQ(DiagnosticsFor(Open("m.asm", text), "m.asm"), Json::MakeArray()) << c.ignoreCase;
        const Json refused = Rename("m.asm", 2, 7, "k");
        ASSERT_TRUE(refused.Get("error")) << c.ignoreCase << " " << refused.Dump();
        EXPECT_NE(refused.Get("error")->GetString("message")->find("parameter of macro wait"), std::string::npos)
            << refused.Dump();
        EXPECT_TRUE(At("textDocument/prepareRename", "m.asm", 2, 7).Get("error")) << c.ignoreCase;
        EXPECT_TRUE(At("textDocument/documentHighlight", "m.asm", 2, 7).Get("result")->IsNull()) << c.ignoreCase;
        EXPECT_TRUE(At("textDocument/definition", "m.asm", 2, 7).Get("result")->IsNull()) << c.ignoreCase;
        // The equate itself renames at its two sites, the body left alone.
        const Json renamed = Rename("m.asm", 5, 6, "k");
        ASSERT_TRUE(renamed.Get("result")) << renamed.Dump();
        const Json& edits = *renamed.Get("result")->Get("changes")->Get(Uri("m.asm"));
        ASSERT_EQ(edits.AsArray().size(), 2u) << edits.Dump();
        EXPECT_EQ(Span(*edits.AsArray()[0].Get("range")), "0:0-1");
        EXPECT_EQ(Span(*edits.AsArray()[1].Get("range")), "5:6-7");
        EXPECT_EQ(Tokens("m.asm")["2:6+1"], "parameter/0") << c.ignoreCase;
    }
}

TEST_F(Edges, ARenameThatAMacroBodyWouldReadAsItsOwnNameIsRefused) {
    Begin({"-x", "-i"});
    const std::string text = "count\tequ 5\n"          // 0
                             "wait\tmacro n\n"         // 1
                             "\tlocal again\n"         // 2
                             "again:\tld b,count\n"    // 3
                             "\tdjnz again\n"          // 4
                             "\tendm\n"                // 5
                             "\twait 3\n"              // 6
                             "_a.b?\tld a,count\n";    // 7
    ASSERT_EQ(DiagnosticsFor(Open("m.asm", text), "m.asm"), Json::MakeArray());
    for (const char* newName : {"n", "N", "again"}) {
        const Json r = Rename("m.asm", 0, 2, newName);
        ASSERT_TRUE(r.Get("error")) << newName << " " << r.Dump();
        EXPECT_NE(r.Get("error")->GetString("message")->find("of macro wait, whose body uses 'count'"), std::string::npos)
            << r.Dump();
    }
    // A local name is read as written: "AGAIN" stays the program's name.
    EXPECT_TRUE(Rename("m.asm", 0, 2, "AGAIN").Get("result")) << Rename("m.asm", 0, 2, "AGAIN").Dump();
    // Names of '_', '.' and '?', and a new name that differs only in case.
    for (const char* newName : {"?c.d_", "_A.B?"}) {
        const Json r = Rename("m.asm", 7, 2, newName);
        ASSERT_TRUE(r.Get("result")) << newName << " " << r.Dump();
        const Json& edits = *r.Get("result")->Get("changes")->Get(Uri("m.asm"));
        ASSERT_EQ(edits.AsArray().size(), 1u) << edits.Dump();
        EXPECT_EQ(Span(*edits.AsArray()[0].Get("range")), "7:0-5");
    }
}

TEST_F(Edges, ARenameNeverEditsTextThatNoLongerHoldsTheName) {
    Write("lib.asm", "helper:\tret\n");
    Begin({"-x"});
    ASSERT_EQ(DiagnosticsFor(Open("m.asm", "\tinclude \"lib.asm\"\n\tcall helper\n"), "m.asm"), Json::MakeArray());
    // Changed on the disk and not told: the definition moved by a column.
    Write("lib.asm", "xhelper:\tret\nhelper:\tret\n");
    const Json r = Rename("m.asm", 1, 8, "assist");
    ASSERT_TRUE(r.Get("error")) << r.Dump();
    EXPECT_NE(r.Get("error")->GetString("message")->find("lib.asm:1"), std::string::npos) << r.Dump();
    // Once told, the rename goes on.
    Notify("workspace/didChangeWatchedFiles",
           Json::MakeObject().Set("changes", Json(Json::Array{Json::MakeObject().Set("uri", Uri("lib.asm")).Set("type", 2)})));
    EXPECT_TRUE(Rename("m.asm", 1, 8, "assist").Get("result"));
}

TEST_F(Edges, AFixEditsEachUseOnceInAFileReadManyTimes) {
    Begin({"-x"});
    // The file includes itself: its lines are read again at each depth.
    const std::vector<Json> out = Open("self.asm", "star:\tnop\n\tjp start\n\tinclude \"self.asm\"\n");
    const Json diagnostics = DiagnosticsFor(out, "self.asm");
    Json::Array undefined;
    for (const Json& d : diagnostics.AsArray())
        if (d.GetString("message") == "Undefined label start") undefined.push_back(d);
    ASSERT_FALSE(undefined.empty()) << diagnostics.Dump();
    const Json actions = Result("textDocument/codeAction", "self.asm",
                                Json::MakeObject()
                                    .Set("range", *undefined[0].Get("range"))
                                    .Set("context", Json::MakeObject().Set("diagnostics", Json(undefined))));
    ASSERT_EQ(actions.AsArray().size(), 1u) << actions.Dump();
    const Json& edits = *actions.AsArray()[0].Get("edit")->Get("changes")->Get(Uri("self.asm"));
    ASSERT_EQ(edits.AsArray().size(), 1u) << edits.Dump().substr(0, 400);
    EXPECT_EQ(Span(*edits.AsArray()[0].Get("range")), "1:4-9");
}

TEST_F(Edges, RegistersAndConditionsAreWordsOfTheirCaseWithoutIgnoreCase) {
    const std::string text = "\tjp NZ,there\n\tld a,B\nthere:\tjp nz,there\n";
    Begin({"-x"});
    Open("c.asm", text);
    std::map<std::string, std::string> tokens = Tokens("c.asm");
    // Without -i, NZ and B are names (undefined here), not a condition and a register.
    EXPECT_EQ(tokens.count("0:4+2"), 0u) << tokens["0:4+2"];
    EXPECT_EQ(tokens.count("1:6+1"), 0u) << tokens["1:6+1"];
    EXPECT_EQ(tokens["2:10+2"], "condition/0");
    server_ = Server();
    Begin({"-x", "-i"});
    Open("c.asm", text);
    tokens = Tokens("c.asm");
    EXPECT_EQ(tokens["0:4+2"], "condition/0");
    EXPECT_EQ(tokens["1:6+1"], "register/0");
}

TEST_F(Edges, AMacroBodyFoldsToTheEndmTheAssemblerReads) {
    // endm after a label ends nothing; ENDM ends the body only with -i.
    const std::string text = "mac\tmacro\n\tnop\nx:\tendm\n\tnop\n\tENDM\n\tnop\n\tendm\n\tmac\n";
    for (const auto& [ignoreCase, fold] : std::map<bool, std::string>{{false, "0-5"}, {true, "0-3"}}) {
        server_ = Server();
        Begin(ignoreCase ? std::vector<std::string>{"-x", "-i"} : std::vector<std::string>{"-x"});
        Open("f.asm", text);
        const Json ranges = Result("textDocument/foldingRange", "f.asm");
        ASSERT_FALSE(ranges.AsArray().empty()) << ignoreCase;
        const Json& first = ranges.AsArray()[0];
        EXPECT_EQ(std::to_string(*first.GetInt("startLine")) + "-" + std::to_string(*first.GetInt("endLine")), fold)
            << ignoreCase;
    }
}

TEST_F(Edges, PositionsCountUtf16UnitsOnCrlfLines) {
    // "é" is one unit and two bytes, "😀" two units and four bytes.
    const std::string text = "start:\tnop\r\n"
                             "\tdb \"\xC3\xA9\xF0\x9F\x98\x80\",start ; \xC3\xA9 start\r\n"
                             "\tjp nowhere ; \xF0\x9F\x98\x80\r\n";
    Begin({"-x"});
    const std::vector<Json> out = Open("u.asm", text);
    const Json diagnostics = DiagnosticsFor(out, "u.asm");
    ASSERT_EQ(diagnostics.AsArray().size(), 1u) << diagnostics.Dump();
    EXPECT_EQ(Span(*diagnostics.AsArray()[0].Get("range")), "2:4-11");
    // The name after the string: bytes 13-18, units 10-15.
    const Json prepared = At("textDocument/prepareRename", "u.asm", 1, 10);
    ASSERT_TRUE(prepared.Get("result")) << prepared.Dump();
    EXPECT_EQ(Span(*prepared.Get("result")->Get("range")), "1:10-15");
    const Json renamed = Rename("u.asm", 1, 12, "begin");
    ASSERT_TRUE(renamed.Get("result")) << renamed.Dump();
    const Json& edits = *renamed.Get("result")->Get("changes")->Get(Uri("u.asm"));
    ASSERT_EQ(edits.AsArray().size(), 2u) << edits.Dump();
    EXPECT_EQ(Span(*edits.AsArray()[0].Get("range")), "0:0-5");
    EXPECT_EQ(Span(*edits.AsArray()[1].Get("range")), "1:10-15");
    std::map<std::string, std::string> tokens = Tokens("u.asm");
    EXPECT_EQ(tokens["1:4+5"], "string/0");
    EXPECT_EQ(tokens["1:10+5"], "function/0");
    EXPECT_EQ(tokens["1:16+9"], "comment/0");  // "; é start" without the CR
    EXPECT_EQ(tokens["2:12+4"], "comment/0");
    // Past the end of a line, or of the file: nothing to rename, no failure.
    EXPECT_TRUE(At("textDocument/prepareRename", "u.asm", 1, 400).Get("error"));
    EXPECT_TRUE(At("textDocument/prepareRename", "u.asm", 40, 0).Get("error"));
    EXPECT_TRUE(At("textDocument/documentHighlight", "u.asm", 40, 3).Get("result")->IsNull());
}

TEST_F(Edges, ADocumentNoRunReadsIsAnsweredFromItsText) {
    Write("never.asm", "\tif 1\n\tnop\n\tendif\n");
    Write("empty.asm", "");
    Begin({"-x"});
    // Not open, so no run has read them.
    EXPECT_EQ(Result("textDocument/foldingRange", "never.asm").AsArray().size(), 1u);
    EXPECT_EQ(Tokens("never.asm")["1:1+3"], "keyword/0");
    EXPECT_TRUE(At("textDocument/prepareRename", "never.asm", 1, 1).Get("error"));
    EXPECT_TRUE(At("textDocument/signatureHelp", "never.asm", 1, 1).Get("result")->IsNull());
    const Json range = Json::MakeObject().Set("start", Pos(0, 0)).Set("end", Pos(9, 0));
    EXPECT_EQ(Result("textDocument/inlayHint", "never.asm", Json::MakeObject().Set("range", range)), Json::MakeArray());
    // An empty document, open.
    Open("empty.asm", "");
    EXPECT_EQ(Result("textDocument/foldingRange", "empty.asm"), Json::MakeArray());
    EXPECT_TRUE(Tokens("empty.asm").empty());
    EXPECT_TRUE(At("textDocument/prepareRename", "empty.asm", 0, 0).Get("error"));
    EXPECT_TRUE(At("textDocument/documentHighlight", "empty.asm", 0, 0).Get("result")->IsNull());
}

}  // namespace
}  // namespace velk::lsp::test
