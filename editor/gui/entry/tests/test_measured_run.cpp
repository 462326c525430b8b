// The peak memory run_measured gives is the program's own, whatever this process holds.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include <QStandardPaths>

#include "cli_fixture.hpp"

namespace {

using kelvane::gui::test::run_measured;
using kelvane::gui::test::Sandbox;

constexpr long mib = 1024; // in KiB

TEST(MeasuredRun, GivesTheProgramsOwnPeakNotThisProcesses)
{
    const QString dd = QStandardPaths::findExecutable(QStringLiteral("dd"));
    ASSERT_FALSE(dd.isEmpty());
    Sandbox box;
    // This process holds 512 MiB, every page of it touched, while the programs run: a program
    // spawned straight from here would start at that peak.
    constexpr std::size_t held_bytes = std::size_t(512) << 20;
    std::unique_ptr<char[]> held(new char[held_bytes]);
    std::memset(held.get(), 1, held_bytes);
    const struct
    {
        const char* name;
        QString buffer; // dd's one buffer, which it fills
        long least, most;
    } cases[] = {
        {"a 1 MiB buffer", QStringLiteral("bs=1M"), 1, 64 * mib},
        {"a 192 MiB buffer", QStringLiteral("bs=192M"), 192 * mib, 256 * mib},
    };
    for ( const auto& test : cases )
    {
        SCOPED_TRACE(test.name);
        const long peak =
            run_measured(box, {"if=/dev/zero", "of=/dev/null", "count=1", test.buffer}, dd);
        EXPECT_GE(peak, test.least);
        EXPECT_LT(peak, test.most);
    }
    EXPECT_EQ(held[held_bytes - 1], 1);
}

TEST(MeasuredRun, AFailedRunGivesNoPeak)
{
    Sandbox box;
    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
    ASSERT_FALSE(sh.isEmpty());
    EXPECT_EQ(run_measured(box, {"-c", "exit 3"}, sh), -1);
    EXPECT_GT(run_measured(box, {"-c", "exit 3"}, sh, false, true), 0);
    EXPECT_EQ(run_measured(box, {}, box.path("no such program")), -1);
}

} // namespace
