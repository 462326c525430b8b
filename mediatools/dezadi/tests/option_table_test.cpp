// The transcoder's option table: every row is reachable by its own name, alias pairs point
// at each other, and the table keeps its place for the common rows.
#include "mediatools/dezadi/transcoder.h"

#include "mediatools/common_options/common_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using namespace cli_common;

const OptionEntry *table() { return dezadi::transcoder_options(); }

TEST(DezadiOptionTable, EveryRowResolvesToItselfByName)
{
    check_option_table(table());
    int rows = 0;
    std::set<std::string> names;
    for (const OptionEntry *row = table(); row->name; row++, rows++) {
        EXPECT_EQ(find_option_row(table(), row->name), row) << row->name;
        EXPECT_TRUE(names.insert(row->name).second) << "duplicate " << row->name;
        // A per-stream row is also found with a specifier written after it.
        if (row->flags & OPT_SPECIFIER) {
            EXPECT_EQ(find_option_row(table(), (std::string(row->name) + ":v:0").c_str()), row) << row->name;
        }
    }
    EXPECT_EQ(rows, 190);
    EXPECT_STREQ(table()[0].name, common_option_rows()[0].name);
    EXPECT_STREQ(table()[common_option_row_count].name, "f");
}

TEST(DezadiOptionTable, AliasPairsPointAtEachOther)
{
    struct Pair {
        const char *canonical;
        std::vector<const char *> aliases;
    };
    const Pair pairs[] = {
        {"codec", {"c", "acodec", "vcodec", "scodec", "dcodec"}},
        {"pre", {"apre", "vpre", "spre"}},
        {"frames", {"aframes", "vframes", "dframes"}},
        {"tag", {"atag", "vtag", "stag"}},
        {"qscale", {"q"}},
        {"filter", {"af", "vf"}},
        {"channel_layout", {"ch_layout"}},
    };
    for (const Pair &p : pairs) {
        const OptionEntry *canonical = find_option_row(table(), p.canonical);
        ASSERT_TRUE(canonical->name) << p.canonical;
        ASSERT_TRUE(canonical->flags & OPT_HAS_ALIASES) << p.canonical;
        size_t listed = 0;
        for (const char *const *a = canonical->aliases.names; *a; a++, listed++)
            EXPECT_STREQ(*a, p.aliases[listed]) << p.canonical;
        EXPECT_EQ(listed, p.aliases.size()) << p.canonical;
        for (const char *alias : p.aliases) {
            const OptionEntry *row = find_option_row(table(), alias);
            ASSERT_TRUE(row->name) << alias;
            ASSERT_TRUE(row->flags & OPT_HAS_CANONICAL) << alias;
            EXPECT_STREQ(row->aliases.name, p.canonical) << alias;
        }
    }
    // fpre names pre as its canonical row without being in pre's list.
    EXPECT_STREQ(find_option_row(table(), "fpre")->aliases.name, "pre");
}

} // namespace
