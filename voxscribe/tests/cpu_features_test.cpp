#include "voxscribe/cpu_features.hpp"

#include <gtest/gtest.h>

namespace {

// The feature-by-feature check must refuse exactly the processors that g++'s level check
// refuses: the program then takes the same path whichever compiler built it.
TEST(VoxscribeCpuFeatures, AgreesWithTheCompilersLevelCheck)
{
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    __builtin_cpu_init();
    EXPECT_EQ(processor_has_x86_64_v3(), bool(__builtin_cpu_supports("x86-64-v3")));
#else
    GTEST_SKIP() << "only g++ on x86-64 has a level check to compare with";
#endif
}

} // namespace
