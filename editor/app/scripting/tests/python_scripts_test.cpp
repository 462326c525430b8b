// Runs the Python test files of the bridge inside the embedded interpreter.

#include "script_test_support.hpp"

namespace {

class PythonScript : public ::testing::TestWithParam<const char*>
{};

TEST_P(PythonScript, Passes)
{
    kelvane::app::scripting::test::run_python_test_file(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Bridge, PythonScript,
                         ::testing::Values("conversions_test", "properties_test", "methods_test",
                                           "lifetime_test"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
