#pragma once

namespace xvfb_test {
/// Whether the tests run on their own Xvfb display (false when Xvfb could not be started).
extern bool display_running;
} // namespace xvfb_test

// Pixel tests need the real display: without Xvfb they are skipped, saying why.
#define REQUIRE_XVFB()                                                                             \
    do                                                                                             \
    {                                                                                              \
        if ( !xvfb_test::display_running )                                                         \
            GTEST_SKIP() << "Xvfb could not be started (package xvfb)";                            \
    } while ( false )
