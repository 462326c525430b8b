#pragma once

// Where the real-file fixtures are: the CMake setting KV_TEST_FIXTURES, handed to the targets
// that call kv_use_fixtures. Tests skip with fixtures_missing() when the folder is absent.
#include <filesystem>
#include <string>

#ifndef KV_TEST_FIXTURES
#error "KV_TEST_FIXTURES is not defined: call kv_use_fixtures() on this target"
#endif

namespace kelvane::test {

/// The fixture folder's subfolder or file `part`, or the folder itself when `part` is empty.
inline std::string fixture_path(const std::string& part = {})
{
    const std::filesystem::path root(KV_TEST_FIXTURES);
    return (part.empty() ? root : root / part).string();
}

inline bool have_fixtures(const std::string& part = {})
{
    return std::filesystem::is_directory(fixture_path(part));
}

/// The skip message for a test whose fixtures are not there.
inline std::string fixtures_missing(const std::string& part = {})
{
    return "no fixtures at " + fixture_path(part) +
           ": point the CMake setting KV_TEST_FIXTURES at the fixture folder";
}

} // namespace kelvane::test
