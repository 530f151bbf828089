// The navigation in-process over one program of three files: rename and
// its refusals, highlights, workspace symbols, folding, signature help,
// semantic tokens, inlay hints, the "Change to" fix, and what the outline,
// completion and hover leave out.
#include <algorithm>
#include <map>
#include <set>

#include "server_fixture.h"

namespace velk::lsp::test {
namespace {

constexpr const char* kMain =
    "\torg 0\n"                  // 0
    "\tinclude \"defs.inc\"\n"   // 1
    "\tinclude \"lib.asm\"\n"    // 2
    "start:\tld a,count\n"       // 3
    "\tcall helper\n"            // 4
    "\twait 3\n"                 // 5
    "\tjp start\n"               // 6
    "\tif count\n"               // 7
    "\tnop\n"                    // 8
    "\telse\n"                   // 9
    "\thalt\n"                   // 10
    "\tendif\n"                  // 11
    "\tld b,(ix+y)\n"            // 12
    "\tdb \"helper\" ; helper\n" // 13
    "\tdw FLAG\n";               // 14
constexpr const char* kDefs =
    "count\tequ 3\n"    // 0
    "depth\tset 1\n"    // 1
    "wait\tmacro n\n"   // 2
    "\tlocal loop\n"    // 3
    "loop:\tld b,n\n"   // 4
    "\tdjnz loop\n"     // 5
    "\tcall helper\n"   // 6
    "\tendm\n"          // 7
    "\tstruct point\n"  // 8
    "\tdb x\n"          // 9
    "\tdb y\n"          // 10
    "\tend struct\n";   // 11
constexpr const char* kLib = "helper:\tret\n\tjp helper\n";

class Program : public Folder {
protected:
    void SetUp() override {
        Folder::SetUp();
        Write("main.asm", kMain);
        Write("defs.inc", kDefs);
        Write("lib.asm", kLib);
    }
    void Begin(const char* inlayHints = nullptr) {
        Json options = Json::MakeObject().Set("arguments", Json(Json::Array{Json("-x"), Json("-DFLAG")}));
        if (inlayHints) options.Set("inlayHints", inlayHints);
        Start(options);
        const std::vector<Json> out = OpenFromDisk("main.asm");
        ASSERT_EQ(DiagnosticsFor(out, "main.asm"), Json::MakeArray()) << DiagnosticsFor(out, "main.asm").Dump();
    }
    // The edits of a workspace edit (or of the result of a response) as
    // "file line:start-end new" (files by name).
    static std::vector<std::string> Edits(const Json& edit) {
        const Json* result = edit.Get("result") ? edit.Get("result") : &edit;
        const Json* changes = result->Get("changes");
        if (changes == nullptr) return {"no edit: " + edit.Dump()};
        std::vector<std::string> out;
        for (const auto& [uri, edits] : changes->AsObject())
            for (const Json& e : edits.AsArray())
                out.push_back(uri.substr(uri.rfind('/') + 1) + " " + Span(*e.Get("range")) + " " + e.GetString("newText").value_or(""));
        return out;
    }
};

TEST_F(Program, RenameEditsEveryFileOfTheRunAndNothingElse) {
    Begin();
    const Json prepared = At("textDocument/prepareRename", "main.asm", 4, 8);
    ASSERT_TRUE(prepared.Get("result")) << prepared.Dump();
    EXPECT_EQ(Span(*prepared.Get("result")->Get("range")), "4:6-12");
    EXPECT_EQ(prepared.Get("result")->GetString("placeholder"), "helper");
    const Json renamed = At("textDocument/rename", "main.asm", 4, 8, Json::MakeObject().Set("newName", "assist"));
    // The string and the comment keep their words; the macro body's use is renamed.
    EXPECT_EQ(Edits(renamed),
              (std::vector<std::string>{"defs.inc 6:6-12 assist", "lib.asm 0:0-6 assist", "lib.asm 1:4-10 assist",
                                        "main.asm 4:6-12 assist"}));
    // An equate from its definition, a structure member from its use.
    EXPECT_EQ(Edits(At("textDocument/rename", "defs.inc", 0, 1, Json::MakeObject().Set("newName", "n2"))),
              (std::vector<std::string>{"defs.inc 0:0-5 n2", "main.asm 3:12-17 n2", "main.asm 7:4-9 n2"}));
    EXPECT_EQ(Edits(At("textDocument/rename", "main.asm", 12, 10, Json::MakeObject().Set("newName", "yy"))).size(), 2u);
    // A macro from its invocation, a structure from its definition.
    EXPECT_EQ(Edits(At("textDocument/rename", "main.asm", 5, 2, Json::MakeObject().Set("newName", "pause"))),
              (std::vector<std::string>{"defs.inc 2:0-4 pause", "main.asm 5:1-5 pause"}));
    EXPECT_EQ(Edits(At("textDocument/rename", "defs.inc", 8, 9, Json::MakeObject().Set("newName", "spot"))),
              (std::vector<std::string>{"defs.inc 8:8-13 spot"}));
}

TEST_F(Program, RenameIsRefusedWithAReason) {
    Begin();
    struct Case {
        const char* file;
        int line, character;
        const char* newName;
        const char* reason;  // a part of the message
    } cases[] = {
        {"main.asm", 3, 8, "x1", "keyword"},            // ld
        {"main.asm", 3, 11, "x1", "keyword"},           // a
        {"main.asm", 14, 5, "x1", "predefined"},        // FLAG
        {"defs.inc", 4, 1, "x1", "local name of macro wait"},
        {"defs.inc", 4, 11, "x1", "parameter of macro wait"},
        {"main.asm", 13, 16, "x1", "no name"},          // in the comment
        {"main.asm", 4, 8, "hl", "keyword"},
        {"main.asm", 4, 8, "DJNZ", "keyword"},
        {"main.asm", 4, 8, "count", "already defined"},
        {"main.asm", 4, 8, "1abc", "not a valid name"},
        {"main.asm", 4, 8, "a-b", "not a valid name"},
        {"main.asm", 4, 8, "abcdefghijabcdefghijabcdefghijab", "longer than 31"},
    };
    for (const Case& c : cases) {
        const Json r = At("textDocument/rename", c.file, c.line, c.character, Json::MakeObject().Set("newName", c.newName));
        const Json* error = r.Get("error");
        ASSERT_TRUE(error) << c.file << " " << c.line << ":" << c.character << " " << r.Dump();
        EXPECT_EQ(error->GetInt("code"), -32803);
        EXPECT_NE(error->GetString("message").value_or("").find(c.reason), std::string::npos) << r.Dump();
    }
    // prepareRename refuses the same names before a new one is asked for.
    EXPECT_TRUE(At("textDocument/prepareRename", "main.asm", 14, 5).Get("error"));
}

TEST_F(Program, ANameMadeByAnExpansionIsLeftOutAndNotRenamed) {
    Begin();
    const Json outline = Result("textDocument/documentSymbol", "defs.inc");
    std::vector<std::string> names;
    for (const Json& s : outline.AsArray()) {
        std::string entry = s.GetString("name").value_or("") + "/" + std::to_string(s.GetInt("kind").value_or(0));
        if (const Json* children = s.Get("children"))
            for (const Json& c : children->AsArray()) entry += " " + c.GetString("name").value_or("");
        names.push_back(entry);
    }
    // Equates and set variables are listed; loop0001 is not.
    EXPECT_EQ(names, (std::vector<std::string>{"count/14", "depth/13", "wait/6", "point/23 x y"}));
    const Json items = *At("textDocument/completion", "main.asm", 6, 5).Get("result")->Get("items");
    for (const Json& item : items.AsArray()) EXPECT_EQ(item.GetString("label")->find("loop0"), std::string::npos);
    const Json symbols = *Request("workspace/symbol", Json::MakeObject().Set("query", "")).Get("result");
    std::set<std::string> found;
    for (const Json& s : symbols.AsArray()) found.insert(*s.GetString("name"));
    EXPECT_EQ(found, (std::set<std::string>{"count", "depth", "wait", "point", "x", "y", "start", "helper"}));
}

TEST_F(Program, HighlightsSignatureHelpAndFolds) {
    Begin();
    std::vector<std::string> highlights;
    const Json found = *At("textDocument/documentHighlight", "main.asm", 6, 5).Get("result");
    for (const Json& h : found.AsArray())
        highlights.push_back(Span(*h.Get("range")) + "/" + std::to_string(*h.GetInt("kind")));
    EXPECT_EQ(highlights, (std::vector<std::string>{"3:0-5/3", "6:4-9/2"}));

    const Json help = *At("textDocument/signatureHelp", "main.asm", 5, 6).Get("result");
    EXPECT_EQ(help.Get("signatures")->AsArray()[0].GetString("label"), "wait n");
    EXPECT_EQ(help.GetInt("activeParameter"), 0);
    EXPECT_TRUE(At("textDocument/signatureHelp", "main.asm", 4, 8).Get("result")->IsNull());  // call is no macro

    auto folds = [&](const std::string& file) {
        std::vector<std::string> out;
        const Json ranges = Result("textDocument/foldingRange", file);
        for (const Json& f : ranges.AsArray())
            out.push_back(std::to_string(*f.GetInt("startLine")) + "-" + std::to_string(*f.GetInt("endLine")));
        return out;
    };
    EXPECT_EQ(folds("main.asm"), (std::vector<std::string>{"7-8", "9-10"}));
    EXPECT_EQ(folds("defs.inc"), (std::vector<std::string>{"2-6", "8-10"}));
}

TEST_F(Program, SemanticTokensClassEveryWord) {
    Begin();
    auto tokens = [&](const std::string& file) {
        // As the client reads it.
        const std::optional<Json> result = ParseJson(Result("textDocument/semanticTokens/full", file).Dump());
        const Json::Array& data = result->Get("data")->AsArray();
        static const char* const types[] = {"function", "variable", "macro",    "parameter", "struct", "property",
                                            "keyword",  "register", "condition", "number",   "string", "comment"};
        std::map<std::string, std::string> out;  // "line:start" -> "type/modifiers"
        int line = 0, start = 0;
        for (size_t i = 0; i + 4 < data.size(); i += 5) {
            const int dl = static_cast<int>(data[i].AsNumber());
            start = dl ? static_cast<int>(data[i + 1].AsNumber()) : start + static_cast<int>(data[i + 1].AsNumber());
            line += dl;
            out[std::to_string(line) + ":" + std::to_string(start)] =
                std::string(types[static_cast<int>(data[i + 3].AsNumber())]) + "/" + std::to_string(static_cast<int>(data[i + 4].AsNumber()));
        }
        return out;
    };
    std::map<std::string, std::string> main = tokens("main.asm"), defs = tokens("defs.inc");
    const std::map<std::string, std::string> expected{
        {"3:0", "function/2"}, {"3:7", "keyword/0"},   {"3:10", "register/0"}, {"3:12", "variable/1"},
        {"4:6", "function/0"}, {"5:1", "macro/0"},     {"5:6", "number/0"},    {"12:4", "register/0"},
        {"12:7", "register/0"}, {"12:10", "property/0"}, {"13:4", "string/0"}, {"13:13", "comment/0"},
        {"14:4", "variable/5"}};
    for (const auto& [at, what] : expected) EXPECT_EQ(main[at], what) << "main.asm " << at;
    EXPECT_EQ(defs["1:0"], "variable/2");   // a set variable, defined
    EXPECT_EQ(defs["2:0"], "macro/2");
    EXPECT_EQ(defs["2:11"], "parameter/2");  // the header's n
    EXPECT_EQ(defs["4:11"], "parameter/0");  // n in the body
    EXPECT_EQ(defs["4:0"], "parameter/2");   // the local name, defined
    EXPECT_EQ(defs["5:6"], "parameter/0");   // the local name
    EXPECT_EQ(defs["8:8"], "struct/0");
}

TEST_F(Program, InlayHintsAreOffUnlessAsked) {
    const Json range = Json::MakeObject().Set("start", Pos(0, 0)).Set("end", Pos(20, 0));
    Begin();
    EXPECT_EQ(Result("textDocument/inlayHint", "main.asm", Json::MakeObject().Set("range", range)), Json::MakeArray());
    for (const auto& [setting, expected] : std::map<std::string, std::string>{
             {"address", "0003"}, {"bytes", "0003: 3e 03"}, {"cycles", "0003 [7]"}}) {
        server_ = Server();
        Begin(setting.c_str());
        const Json hints = Result("textDocument/inlayHint", "main.asm", Json::MakeObject().Set("range", range));
        ASSERT_TRUE(hints.IsArray() && !hints.AsArray().empty()) << setting;
        EXPECT_EQ(hints.AsArray()[0].Get("position")->GetInt("line"), 3);
        EXPECT_EQ(hints.AsArray()[0].GetString("label"), expected);
    }
}

TEST_F(Program, AnUndefinedLabelOneEditFromANameIsChanged) {
    Begin();
    const std::vector<Json> out = Open("typo.asm", "there:\tnop\n\tjp ther\n\tjp ther\n\tjp tehre\n\tjp far\n");
    const Json diagnostics = DiagnosticsFor(out, "typo.asm");
    ASSERT_EQ(diagnostics.AsArray().size(), 3u) << diagnostics.Dump();
    const Json actions = Result("textDocument/codeAction", "typo.asm",
                                Json::MakeObject()
                                    .Set("range", *diagnostics.AsArray()[0].Get("range"))
                                    .Set("context", Json::MakeObject().Set("diagnostics", diagnostics)));
    std::vector<std::string> titles;
    for (const Json& a : actions.AsArray()) titles.push_back(*a.GetString("title") + " " + std::to_string(Edits(a.Get("edit") ? *a.Get("edit") : a).size()));
    // tehre has two letters swapped; both uses of ther change; far is too far.
    EXPECT_EQ(titles, (std::vector<std::string>{"Change to there 1", "Change to there 2"}));
}

TEST_F(Program, AnUndefinedLabelInAMacroBodyIsChangedToo) {
    Begin();
    const std::vector<Json> out = Open("m.asm", "there:\tnop\ngo\tmacro\n\tjp ther\n\tendm\n\tgo\n");
    const Json diagnostics = DiagnosticsFor(out, "m.asm");
    ASSERT_EQ(diagnostics.AsArray().size(), 1u) << diagnostics.Dump();
    const Json actions = Result("textDocument/codeAction", "m.asm",
                                Json::MakeObject()
                                    .Set("range", *diagnostics.AsArray()[0].Get("range"))
                                    .Set("context", Json::MakeObject().Set("diagnostics", diagnostics)));
    ASSERT_TRUE(actions.IsArray() && actions.AsArray().size() == 1u) << diagnostics.Dump() << actions.Dump();
    EXPECT_EQ(actions.AsArray()[0].GetString("title"), "Change to there");
}

TEST_F(Program, CompletionAndHoverSayOnlyWhatIsKnown) {
    Begin();
    auto labels = [&](const std::string& text, int line, int character) {
        Open("c.asm", text);
        std::vector<std::string> out;
        const Json items = *At("textDocument/completion", "c.asm", line, character).Get("result")->Get("items");
        for (const Json& item : items.AsArray())
            out.push_back(*item.GetString("label"));
        Notify("textDocument/didClose", Json::MakeObject().Set("textDocument", Doc(Uri("c.asm"))));
        return out;
    };
    EXPECT_TRUE(labels("ld\n", 0, 2).empty());                    // the label column
    EXPECT_TRUE(labels("\n", 0, 0).empty());
    EXPECT_TRUE(labels("\tdb \"co\n", 0, 7).empty());             // a string
    EXPECT_TRUE(labels("\tinclude \"de\n", 0, 12).empty());       // an include's name
    const std::vector<std::string> operands = labels("\tld a,h\n", 0, 7);
    EXPECT_NE(std::find(operands.begin(), operands.end(), "hl"), operands.end());

    Open("h.asm", "\tjp later\n\tld a,\nlater:\tnop\n");
    const std::string hover = At("textDocument/hover", "h.asm", 0, 1).Dump();
    EXPECT_NE(hover.find("3 bytes, not known until pass 2"), std::string::npos) << hover;
    EXPECT_EQ(hover.find("c3"), std::string::npos) << hover;
}

}  // namespace
}  // namespace velk::lsp::test
