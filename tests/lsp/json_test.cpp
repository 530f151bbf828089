// The JSON reader accepts what RFC 8259 allows and nothing else; the writer's
// output reads back to the same value and is always UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "lsp/json.h"

namespace velk::lsp {
namespace {

struct Case {
    const char* name;
    std::string text;
};

class Valid : public testing::TestWithParam<Case> {};
class Invalid : public testing::TestWithParam<Case> {};

TEST_P(Valid, ReadsAndWritesBack) {
    std::string error;
    std::optional<Json> v = ParseJson(GetParam().text, &error);
    ASSERT_TRUE(v) << error;
    std::optional<Json> again = ParseJson(v->Dump());
    ASSERT_TRUE(again) << v->Dump();
    EXPECT_EQ(*again, *v);
}

TEST_P(Invalid, IsRefused) {
    std::string error;
    EXPECT_FALSE(ParseJson(GetParam().text, &error));
    EXPECT_FALSE(error.empty());
}

std::string Nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

INSTANTIATE_TEST_SUITE_P(
    Rfc8259, Valid,
    testing::Values(Case{"null", "null"}, Case{"true", " true "}, Case{"false", "\t\r\nfalse\n"},
                    Case{"zero", "0"}, Case{"negative_zero", "-0"}, Case{"fraction", "-12.5e+3"},
                    Case{"exponent", "1E-2"}, Case{"tiny", "1e-400"}, Case{"large", "1.7976931348623157e308"},
                    Case{"string", R"("a\"b\\c\/d\b\f\n\r\t")"}, Case{"unicode_escape", R"("\u00e9\u20AC")"},
                    Case{"surrogate_pair", R"("\ud83d\ude00")"}, Case{"raw_utf8", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
                    Case{"empty_containers", "[{}, [], \"\"]"},
                    Case{"object", R"({"a": [1, {"b": null}], "c": "d"})"}, Case{"depth_bound", Nested(kMaxDepth)}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Rfc8259, Invalid,
    testing::Values(
        Case{"empty", ""}, Case{"blank", "  "}, Case{"trailing_comma_array", "[1,]"},
        Case{"trailing_comma_object", R"({"a":1,})"}, Case{"leading_zero", "01"}, Case{"negative_leading_zero", "-01"},
        Case{"plus_sign", "+1"}, Case{"bare_fraction", ".5"}, Case{"empty_fraction", "1."},
        Case{"empty_exponent", "1e"}, Case{"hex", "0x10"}, Case{"infinity", "Infinity"}, Case{"nan", "NaN"},
        Case{"out_of_range", "1e400"}, Case{"negative_out_of_range", "-1e400"}, Case{"bad_escape", R"("\x")"},
        Case{"short_unicode_escape", R"("\u12")"}, Case{"lone_high_surrogate", R"("\ud800")"},
        Case{"lone_low_surrogate", R"("\udc00")"}, Case{"high_then_other", R"("\ud800\u0041")"},
        Case{"raw_newline", "\"a\nb\""}, Case{"raw_tab", "\"a\tb\""}, Case{"raw_nul", std::string("\"a\0b\"", 5)},
        Case{"unterminated_string", "\"abc"}, Case{"single_quotes", "'a'"}, Case{"unquoted_key", "{a:1}"},
        Case{"missing_colon", R"({"a" 1})"}, Case{"missing_comma", "[1 2]"}, Case{"garbage_after", "{} x"},
        Case{"two_values", "1 2"}, Case{"comment", "[1] // no"}, Case{"true_prefix", "tru"},
        Case{"capital_true", "True"}, Case{"bad_utf8", "\"\xC3\""}, Case{"overlong_utf8", "\"\xC0\xAF\""},
        Case{"utf8_surrogate", "\"\xED\xA0\x80\""}, Case{"above_unicode", "\"\xF4\x90\x80\x80\""},
        Case{"too_deep", Nested(kMaxDepth + 1)}, Case{"vertical_tab_blank", "\v1"}, Case{"unclosed_array", "[1"},
        Case{"unclosed_object", "{\"a\":1"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(JsonReader, KeepsValuesAndOrder) {
    std::optional<Json> v = ParseJson(R"({"id": 7, "name": "x\u0041", "list": [true, -2.5], "id": 8})");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->GetInt("id"), 7);  // the first of two equal names
    EXPECT_EQ(v->GetString("name"), "xA");
    ASSERT_TRUE(v->Get("list"));
    EXPECT_EQ(v->Get("list")->AsArray()[1].AsNumber(), -2.5);
    EXPECT_FALSE(v->GetInt("name"));
    EXPECT_EQ(ParseJson("1.5")->GetInt("x"), std::nullopt);
}

TEST(JsonWriter, EscapesAndReplacesWhatIsNotUtf8) {
    Json v = Json::MakeObject()
                 .Set("text", std::string("a\"\\\n\x01\x7F" "\xE9z", 8))
                 .Set("n", 42)
                 .Set("f", 0.5)
                 .Set("list", Json(Json::Array{Json(), Json(true)}));
    EXPECT_EQ(v.Dump(), "{\"text\":\"a\\\"\\\\\\n\\u0001\\u007f\xEF\xBF\xBDz\",\"n\":42,\"f\":0.5,\"list\":[null,true]}");
    EXPECT_TRUE(ParseJson(v.Dump()));
}

}  // namespace
}  // namespace velk::lsp
