/*
 * Pins how ImageBudget accounts for decoded pictures: admit() takes room only if the whole picture
 * fits, hold() takes it regardless, and release() gives it back. Sizes are in pixels here, while
 * the budget itself counts bytes.
 */
#include <gtest/gtest.h>

#include "editor/core/utils/image_budget.hpp"

using kelvane::utils::ImageBudget;

namespace {

/// A budget of 100 pixels (400 bytes).
ImageBudget hundred_pixels()
{
    return ImageBudget(100 * ImageBudget::bytes_per_pixel);
}

} // namespace

TEST(ImageBudget, PicturesCountUntilTheNextWouldPassIt)
{
    struct Row
    {
        const char* name;
        std::vector<QSize> sizes;
        std::vector<bool> admitted;
        qint64 used_pixels;
    };
    // In the third row 81 pixels are taken, 100 more are refused without being counted, and 19
    // then fill the budget. Sides of -1 must not be multiplied into one pixel, and 65536 x 65536
    // would wrap to 0 in 32 bits and seem to fit.
    const Row rows[] = {
        {"fills it exactly", {{10, 5}, {5, 10}}, {true, true}, 100},
        {"one pixel past it", {{10, 10}, {1, 1}}, {true, false}, 100},
        {"a later smaller one still fits", {{9, 9}, {10, 10}, {19, 1}}, {true, false, true}, 100},
        {"nothing to decode always fits", {{10, 10}, {0, 0}, {-1, -1}}, {true, true, true}, 100},
        {"sides whose product passes 32 bits", {{65536, 65536}}, {false}, 0},
    };
    for ( const Row& row : rows )
    {
        ImageBudget budget = hundred_pixels();
        for ( std::size_t i = 0; i < row.sizes.size(); i++ )
            EXPECT_EQ(budget.admit(row.sizes[i]), row.admitted[i]) << row.name << " " << i;
        EXPECT_EQ(budget.used(), row.used_pixels * ImageBudget::bytes_per_pixel) << row.name;
    }
}

TEST(ImageBudget, HeldPicturesCountAndReleasedOnesAreTakenBack)
{
    ImageBudget budget = hundred_pixels();
    // Pictures a document holds already count even past the budget, and leave no room.
    budget.hold({20, 10});
    EXPECT_FALSE(budget.admit({1, 1}));
    budget.release({20, 10});
    EXPECT_EQ(budget.used(), 0);
    // A picture that was admitted and then did not decode gives its room back.
    EXPECT_TRUE(budget.admit({10, 10}));
    budget.release({10, 10});
    EXPECT_TRUE(budget.admit({10, 10}));
}

TEST(ImageBudget, TheRefusalIsToldOnce)
{
    ImageBudget budget = hundred_pixels();
    EXPECT_FALSE(budget.admit({11, 10}));
    // Only the first call after a refusal answers true, so a caller can warn once however many
    // pictures are refused.
    EXPECT_TRUE(budget.tell_refusal());
    EXPECT_FALSE(budget.admit({11, 10}));
    EXPECT_FALSE(budget.tell_refusal());
    EXPECT_EQ(ImageBudget().budget(), qint64(1) << 30);
}
