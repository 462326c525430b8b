/*
 * Checks that objects registered by static initialisers are still present after linking. One test
 * reads the registry inside the test binary itself; the other two run separate programs through
 * popen and compare all their standard output with one exact string.
 */
#include "probe_registry.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

TEST(StaticRegistration, SurvivesLinkingIntoTest)
{
    // The two registrars sit in an unnamed namespace, so no other file can refer to them; if the
    // linker dropped their object file, this would be empty.
    EXPECT_EQ(probe::joined_names(), "alpha,beta");
}

TEST(StaticRegistration, SurvivesLinkingIntoProgram)
{
    // The deleter pclose waits for the program on every way out; its exit status is discarded, so
    // the output alone decides.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(KV_LINK_PROBE, "r"), pclose);
    ASSERT_TRUE(pipe);
    std::array<char, 256> buf{};
    std::string out;
    while ( std::fgets(buf.data(), buf.size(), pipe.get()) )
        out += buf.data();
    EXPECT_EQ(out, "alpha,beta\n");
}

TEST(StaticRegistration, EveryModelClassBuildsInAProgram)
{
    // Names reach the shell unquoted, so each must be one plain word.
    std::string command = KV_MODEL_CLASS_PROBE;
    for ( const char* name : {"ZigZag",
                              "OffsetPath",
                              "RoundCorners",
                              "InflateDeflate",
                              "Trim",
                              "Repeater",
                              "Font",
                              "TextShape",
                              "PreCompLayer",
                              "Image",
                              "Layer",
                              "PolyStar",
                              "Stroke",
                              "Path",
                              "Ellipse",
                              "Group",
                              "Rect",
                              "Fill",
                              "EmbeddedFont",
                              "Composition",
                              "GradientColors",
                              "Gradient",
                              "Bitmap",
                              "NamedColor",
                              "NamedColorList",
                              "GradientColorsList",
                              "GradientList",
                              "BitmapList",
                              "CompositionList",
                              "FontList",
                              "Assets",
                              "MaskSettings",
                              "StretchableTime",
                              "AnimationContainer",
                              "Transform",
                              "NoSuchClass"} )
        command += std::string(" ") + name;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::array<char, 256> buf{};
    std::string out;
    while ( std::fgets(buf.data(), buf.size(), pipe.get()) )
        out += buf.data();
    // The probe prints the names that did not build. The unknown one must come back, which also
    // tells success from a probe that never ran.
    EXPECT_EQ(out, "NoSuchClass\n");
}
