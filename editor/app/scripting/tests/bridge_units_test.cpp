// Parts of the bridge that scripts cannot reach directly.

#include <gtest/gtest.h>

#include "editor/app/scripting/python/argument_buffer.hpp"
#include "editor/app/scripting/python/casters.hpp"
#include "editor/app/scripting/python/register_method.hpp"
#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/app/scripting/script_execution_context.hpp"
#include "editor/core/math/bezier/bezier.hpp"

using namespace kelvane::app::scripting;

namespace {

// Constness, references and pointers are dropped, then known Qt and C++ names become Python ones.
// A name without a Python counterpart, such as QVariantMap, stays as it is, with its namespaces.
TEST(FixType, GivesDocstringAnnotations)
{
    struct Case
    {
        const char* type;
        const char* annotation;
    };
    const Case cases[] = {
        {"const QString&", "str"},
        {"QStringList", "List[str]"},
        {"QObject*", "QObject"},
        {"const char*", "char"},
        {"void", "None"},
        {"double", "float"},
        {"float", "float"},
        {"QImage", "PIL.Image.Image"},
        {"QVariantList", "list"},
        {"kelvane::model::DocumentNode*", "kelvane::model::DocumentNode"},
        {"QVariantMap", "QVariantMap"},
    };
    for ( const auto& c : cases )
        EXPECT_EQ(python::fix_type(c.type), c.annotation) << c.type;
}

// The converter table is static, and the type may already be in it from elsewhere. The size is
// therefore taken after the first call, and only the second must leave it unchanged.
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

// An invalid QMetaMethod is enough, as nothing is invoked. A void result takes no place, so its
// data and name stay null like those of the unused arguments.
TEST(ArgumentBuffer, StartsEmpty)
{
    python::ArgumentBuffer buffer{QMetaMethod()};
    buffer.allocate_return_type<void>("void");
    EXPECT_EQ(buffer.return_argument().data(), nullptr);
    EXPECT_EQ(buffer.return_argument().name(), nullptr);
    for ( int i = 0; i < python::ArgumentBuffer::max_arguments; i++ )
    {
        EXPECT_EQ(buffer.arg(i).data(), nullptr);
        EXPECT_EQ(buffer.arg(i).name(), nullptr);
    }
}

// Result and arguments share one area that four variants fill exactly. A variant result takes the
// room of one, which leaves three for arguments.
TEST(ArgumentBuffer, PlacesAlignedValuesUpToItsCapacity)
{
    struct Case
    {
        bool variant_return;
        int variants_that_fit;
    };
    for ( const auto& c : {Case{false, 4}, Case{true, 3}} )
    {
        python::ArgumentBuffer buffer{QMetaMethod()};
        if ( c.variant_return )
            buffer.allocate_return_type<QVariant>("QVariant");
        for ( int i = 0; i < c.variants_that_fit; i++ )
            *buffer.allocate_argument<QVariant>("QVariant") = i;
        EXPECT_EQ(buffer.used(), python::ArgumentBuffer::capacity);
        // The refused allocation must not be counted, as the next check shows.
        EXPECT_THROW(buffer.allocate_argument<QVariant>("QVariant"), pybind11::type_error);
        EXPECT_EQ(buffer.arg_count(), c.variants_that_fit);
        EXPECT_STREQ(buffer.arg(0).name(), "QVariant");
        EXPECT_EQ(*static_cast<const QVariant*>(buffer.arg(c.variants_that_fit - 1).data()),
                  c.variants_that_fit - 1);
    }

    python::ArgumentBuffer buffer{QMetaMethod()};
    *buffer.allocate_argument<bool>("bool") = true;
    // The bool takes byte 0 and a double must start at a multiple of 8, so 7 bytes are skipped:
    // the double lies at 8 to 15 and 16 bytes are in use.
    double* value = buffer.allocate_argument<double>("double");
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(value) % alignof(double), 0u);
    EXPECT_EQ(buffer.used(), 16);
}

// Implicit sharing shows whether the values are destroyed: text and list count as shared while the
// buffer holds copies, and as detached again only when each copy has been released.
TEST(ArgumentBuffer, ReleasesEveryValueItPlaced)
{
    // repeated() gives the string data of its own; the static data of a QStringLiteral would never
    // count as detached.
    QString text = QString("shared text ").repeated(10);
    QStringList list{QStringLiteral("a"), QStringLiteral("b")};
    {
        python::ArgumentBuffer buffer{QMetaMethod()};
        buffer.allocate_return_type<QString>("QString");
        *buffer.allocate_argument<QString>("QString") = text;
        *buffer.allocate_argument<QStringList>("QStringList") = list;
        *buffer.allocate_argument<QVariant>("QVariant") = text;
        EXPECT_FALSE(text.isDetached());
        EXPECT_FALSE(list.isDetached());
    }
    EXPECT_TRUE(text.isDetached());
    EXPECT_TRUE(list.isDetached());
}

// A QUrl has no Python form, so converting the argument fails. The caller must see this as a
// ScriptError, like a failure in the script itself.
TEST(PythonContext, RefusesArgumentsWithoutPythonForm)
{
    auto context = ScriptEngineFactory::instance().engine("python")->create_context();
    EXPECT_THROW(context->run_from_module(QDir(KV_TEST_DATA_DIR), "harness", "run",
                                          {QUrl("https://example.org/")}),
                 ScriptError);
}

} // namespace
