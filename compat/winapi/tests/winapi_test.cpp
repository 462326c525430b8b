/*
 * Checks the UTF-8 validator, the path functions, file opening and the environment and executable
 * lookups against fixed inputs. The path form cases are pure string work, while the others touch
 * the current directory, a folder under the temporary directory, the process environment and the
 * name of the test program itself.
 */
#include "compat/winapi/winapi.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

TEST(WinapiStandIn, Utf8Validation)
{
    struct Case
    {
        std::string text;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"caf\xc3\xa9", true},
        {"\xe2\x82\xac", true},
        {"\xf0\x9f\x8e\xac", true},
        {"\xff", false},
        {"\xc3", false},             // truncated sequence
        {"\xc0\xaf", false},         // overlong
        {"\xed\xa0\x80", false},     // surrogate
        {"\xf4\x90\x80\x80", false}, // above U+10FFFF
        {"ab\xe2\x82", false},
    };
    for ( const auto& c : cases )
        EXPECT_EQ(winapi::is_valid_utf8(c.text), c.valid) << c.text;
}

TEST(WinapiStandIn, LongPathForms)
{
    // 300 letters push each path built from it past the 260-character limit, so the prefix rules
    // apply.
    std::string long_tail(300, 'a');
    EXPECT_EQ(winapi::long_path_form("C:\\short"), "C:\\short");
    EXPECT_EQ(winapi::long_path_form("C:\\" + long_tail), "\\\\?\\C:\\" + long_tail);
    EXPECT_EQ(winapi::long_path_form("\\\\server\\share\\" + long_tail),
              "\\\\?\\UNC\\server\\share\\" + long_tail);
    EXPECT_EQ(winapi::long_path_form("\\\\?\\D:\\" + long_tail), "\\\\?\\D:\\" + long_tail);
    EXPECT_EQ(winapi::long_path_form("\\\\.\\pipe\\" + long_tail), "\\\\.\\pipe\\" + long_tail);
    // A path with a leading slash is prefixed too, and its slashes are not converted.
    EXPECT_EQ(winapi::long_path_form("/" + long_tail), "\\\\?\\/" + long_tail);
}

TEST(WinapiStandIn, FullPathNameIsLexical)
{
    auto cwd = std::filesystem::current_path().string();
    // The ".." removes b and the "." is dropped; none of these folders has to exist.
    EXPECT_EQ(winapi::full_path_name("/a/b/../c/./d"), "/a/c/d");
    EXPECT_EQ(winapi::full_path_name("x/y"), cwd + "/x/y");
    EXPECT_EQ(winapi::full_path_name(""), "");
}

TEST(WinapiStandIn, OpensUtf8NamesAndRefusesOthers)
{
    auto dir = std::filesystem::temp_directory_path() / "kv_winapi_test";
    std::filesystem::create_directories(dir);
    auto name = (dir / "caf\xc3\xa9.txt").string();
    std::ofstream(name) << "x";
    std::FILE* f = winapi::open_utf8(name, "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Cleared first, so that the EINVAL checked below can't be left over from an earlier call.
    errno = 0;
    EXPECT_EQ(winapi::open_utf8((dir / "bad\xff").string(), "r"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    std::filesystem::remove_all(dir);
}

TEST(WinapiStandIn, EnvironmentAndExecutable)
{
    // The last argument overwrites a value already set; both variables stay in the environment
    // after the test.
    setenv("KV_WINAPI_GOOD", "value", 1);
    setenv("KV_WINAPI_BAD", "\xff", 1);
    unsetenv("KV_WINAPI_UNSET");
    EXPECT_EQ(winapi::environment_utf8("KV_WINAPI_GOOD").value_or(""), "value");
    EXPECT_FALSE(winapi::environment_utf8("KV_WINAPI_BAD"));
    EXPECT_FALSE(winapi::environment_utf8("KV_WINAPI_UNSET"));
    // The executable's file name is part of the expectation, so renaming the test program means
    // changing this string.
    EXPECT_NE(winapi::module_file_name().find("kv_compat_winapi_test"), std::string::npos);
}
