// The fast-path list of --fast-paths and the older switches that name some
// of its paths.
#include <gtest/gtest.h>

#include "core/fast_paths.h"
#include "support/test_support.h"

namespace velk {
namespace {

uint32_t Bit(FastPath p) { return 1u << static_cast<unsigned>(p); }

TEST(FastPaths, ListsAreAppliedInOrder) {
    const uint32_t all = FastPaths::kAll;
    struct Case {
        const char* list;
        bool ok;
        uint32_t bits;
    };
    const Case cases[] = {
        {"all", true, all},
        {"none", true, 0},
        {"-memo", true, all & ~Bit(FastPath::Memo)},
        {"all,-memo,-replay", true, all & ~Bit(FastPath::Memo) & ~Bit(FastPath::Replay)},
        {"none,memo", true, Bit(FastPath::Memo)},
        {"memo", true, Bit(FastPath::Memo)},
        {"-memo,memo", true, all},
        {"all,none", true, 0},
        {"", false, 0},
        {"all,", false, 0},
        {",all", false, 0},
        {"-all", false, 0},
        {"-none", false, 0},
        {"all,-bogus", false, 0},
        {"MEMO", false, 0},
        {"recall", false, 0},
    };
    for (const Case& c : cases) {
        FastPaths p;
        p.Set(FastPath::Lines, false);  // a refused list leaves the set as it was
        const uint32_t before = p.Bits();
        EXPECT_EQ(p.Parse(c.list), c.ok) << c.list;
        EXPECT_EQ(p.Bits(), c.ok ? c.bits : before) << c.list;
    }
}

TEST(FastPaths, OptionsSetThePathsAndRefuseBadLists) {
    auto run = [](std::vector<std::string> args) {
        args.push_back("s.asm");
        return test::RunInMemory(args, {{"s.asm", " nop\n"}}, kVelkProfile);
    };
    EXPECT_EQ(run({"-q", "--fast-paths=none"}).exitCode, 0);
    EXPECT_EQ(run({"-q", "--fast-paths=all,-memo", "--pass2-reuse=no", "--parse-memo=yes"}).exitCode, 0);
    for (const char* bad : {"--fast-paths=", "--fast-paths=fast", "--pass2-reuse=maybe"}) {
        const auto r = run({"-q", bad});
        EXPECT_EQ(r.exitCode, 1) << bad;
        EXPECT_NE(r.out.find("Unknown option"), std::string::npos) << bad;
    }
}

}  // namespace
}  // namespace velk
