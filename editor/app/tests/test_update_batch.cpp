/*
 * Checks when UpdateBatch runs the updates it is given, by letting each append to a log string
 * whose final text shows both which ran and in what order. One test covers nesting and
 * replacement, the other a receiver destroyed while its update waits and an update requested by
 * another update.
 */
#include <memory>
#include <string>

#include <QObject>
#include <gtest/gtest.h>

#include "editor/app/update_batch.hpp"

using kelvane::app::UpdateBatch;

namespace {

TEST(UpdateBatch, UpdatesWaitForTheOutermostBatchOncePerReceiverAndKeyTheLastOneWinning)
{
    QObject first, second;
    std::string log;
    auto note = [&log](const char* text) { return [&log, text] { log += text; }; };

    // Outside a batch an update runs at once.
    UpdateBatch::run(&first, 0, note("a"));
    EXPECT_EQ(log, "a");

    log.clear();
    {
        UpdateBatch outer;
        UpdateBatch::run(&first, 0, note("b"));
        {
            UpdateBatch inner;
            UpdateBatch::run(&second, 0, note("c"));
            UpdateBatch::run(&first, 1, note("d"));
            // A later request for the same receiver and key replaces the earlier one in place.
            UpdateBatch::run(&first, 0, note("e"));
        }
        EXPECT_TRUE(UpdateBatch::active());
        EXPECT_EQ(log, "") << "the inner batch ran what the outer one holds";
    }
    EXPECT_FALSE(UpdateBatch::active());
    // The places are b, c, d in order of request; e then takes over the place of b, which gives
    // ecd and not cde.
    EXPECT_EQ(log, "ecd");
}

TEST(UpdateBatch, AReceiverGoneBeforeTheEndGetsNothingAndUpdatesAskedForAtTheEndRunAtOnce)
{
    std::string log;
    auto kept = std::make_unique<QObject>();
    {
        UpdateBatch batch;
        auto gone = std::make_unique<QObject>();
        UpdateBatch::run(gone.get(), 0, [&log] { log += "gone"; });
        // The batch depth is already zero when this runs, so the nested request is carried out on
        // the spot.
        UpdateBatch::run(kept.get(), 0, [&log, &kept] {
            log += "kept";
            UpdateBatch::run(kept.get(), 1, [&log] { log += "+next"; });
        });
        gone.reset();
    }
    EXPECT_EQ(log, "kept+next");
}

} // namespace
