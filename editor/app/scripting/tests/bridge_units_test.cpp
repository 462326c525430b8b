// Parts of the bridge that scripts cannot reach directly.

#include <gtest/gtest.h>

#include "editor/app/scripting/python/casters.hpp"
#include "editor/app/scripting/python/register_method.hpp"
#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/app/scripting/script_execution_context.hpp"
#include "editor/core/math/bezier/bezier.hpp"

using namespace kelvane::app::scripting;

namespace {

TEST(FixType, GivesDocstringAnnotations)
{
    struct Case { const char* type; const char* annotation; };
    const Case cases[] = {
        {"const QString&", "str"}, {"QStringList", "List[str]"}, {"QObject*", "QObject"},
        {"const char*", "char"}, {"void", "None"}, {"double", "float"}, {"float", "float"},
        {"QImage", "PIL.Image.Image"}, {"QVariantList", "list"},
        {"kelvane::model::DocumentNode*", "kelvane::model::DocumentNode"}, {"QVariantMap", "QVariantMap"},
    };
    for ( const auto& c : cases )
        EXPECT_EQ(python::fix_type(c.type), c.annotation) << c.type;
}

TEST(CustomConverters, RegisteringTwiceKeepsOneEntry)
{
    using Caster = pybind11::detail::type_caster<QVariant>;
    int id = qMetaTypeId<kelvane::math::bezier::Bezier>();
    Caster::add_custom_type<kelvane::math::bezier::Bezier>();
    auto size = Caster::custom_converters.size();
    Caster::add_custom_type<kelvane::math::bezier::Bezier>();
    EXPECT_EQ(Caster::custom_converters.size(), size);
    EXPECT_EQ(Caster::custom_converters.count(id), 1u);
}

TEST(PythonContext, RefusesArgumentsWithoutPythonForm)
{
    auto context = ScriptEngineFactory::instance().engine("python")->create_context();
    EXPECT_THROW(context->run_from_module(QDir(KV_TEST_DATA_DIR), "harness", "run", {QUrl("https://example.org/")}),
                 ScriptError);
}

} // namespace
