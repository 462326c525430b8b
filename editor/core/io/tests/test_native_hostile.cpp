/*
 * Feeds malformed, out-of-range or oversized input to the native loader and the clipboard reader,
 * and checks that they cope with it. Small cases build a JSON object in place, pass it through the
 * fixture's reload into a new model object, then inspect that object and the logged messages. The
 * kept inputs are read from folders of the test data and go through a full load or paste. A
 * MessageLog has to exist before the load it watches, or the messages would be missed.
 */
#include "native_fixture.hpp"

#include <QDir>
#include <QFile>

#include "editor/core/io/native/kelvane_mime.hpp"

using namespace kelvane;
using namespace kelvane::io::test;

namespace {

class NativeHostile : public NativeFixture
{};

} // namespace

TEST_F(NativeHostile, EnumerationsTakeOnlyDeclaredValues)
{
    struct Case
    {
        // Raw JSON, so that a case can carry the wrong kind of value as well as a wrong name or
        // number.
        QJsonValue mask;
        model::MaskSettings::MaskMode expected;
        bool warns;
    };
    // A declared mode is taken by name or by number: "Alpha" and 1 give the same result. An
    // undeclared number, a fraction, an unknown name or an array must end as NoMask with a
    // message, so 0.5 may not be rounded silently.
    for ( const Case& c : {
              Case{"Alpha", model::MaskSettings::Alpha, false},
              Case{1, model::MaskSettings::Alpha, false},
              Case{2, model::MaskSettings::NoMask, true},
              Case{-7, model::MaskSettings::NoMask, true},
              Case{0.5, model::MaskSettings::NoMask, true},
              Case{"Beta", model::MaskSettings::NoMask, true},
              Case{QJsonArray{}, model::MaskSettings::NoMask, true},
          } )
    {
        model::MaskSettings mask(&document);
        MessageLog log(&format);
        reload(&mask, QJsonObject{{"__type__", "MaskSettings"}, {"mask", c.mask}});
        // The value is wrapped in an array because a QJsonDocument holds an object or an array at
        // its top, not a bare value.
        EXPECT_EQ(mask.mask.get(), c.expected)
            << QJsonDocument(QJsonArray{c.mask}).toJson().toStdString();
        EXPECT_EQ(!log.lines.isEmpty(), c.warns) << log.text();
    }
}

TEST_F(NativeHostile, KeptFuzzInputsOpenOrFailCleanly)
{
    QDir dir(QStringLiteral(KV_TEST_DATA_DIR "/fuzz"));
    const QStringList files = dir.entryList(QDir::Files);
    // A missing or empty folder gives an empty list, and the loop below would then pass without
    // testing anything.
    ASSERT_FALSE(files.isEmpty());
    for ( const QString& name : files )
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        model::Document opened;
        // The result is not checked, since an input may load or fail. Either way the document must
        // end up with a composition that can be saved.
        format.load(&opened, bytes);
        EXPECT_NE(io::first_composition(&opened), nullptr) << name.toStdString();
        EXPECT_FALSE(format.save(io::first_composition(&opened)).isEmpty()) << name.toStdString();
        // The same bytes also go through the clipboard reader, where returning at all is the whole
        // test.
        io::kelvane::KelvaneMime().deserialize(bytes);
    }
}

TEST_F(NativeHostile, LayerParentedToItsOwnChildLoadsWithoutTheLink)
{
    // Following a parent inside the layer would loop every walk up the tree for ever.
    QFile file(QStringLiteral(KV_TEST_DATA_DIR "/fuzz/layer-parent-is-its-child.deru"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    model::Document opened;
    MessageLog log(&format);
    ASSERT_TRUE(format.load(&opened, file.readAll()));
    model::Composition* main = io::first_composition(&opened);
    ASSERT_NE(main, nullptr);
    // qobject_cast gives null for another type, so these asserts prove that both objects are
    // layers before they are used.
    auto outer = qobject_cast<model::Layer*>(main->shapes[0]);
    ASSERT_NE(outer, nullptr);
    auto inner = qobject_cast<model::Layer*>(outer->shapes[0]);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(outer->parent.get(), nullptr);
    EXPECT_EQ(inner->parent.get(), nullptr);
    EXPECT_FALSE(log.lines.isEmpty());
    // Rendering walks the loaded tree, so it would hang if the loop had survived. The centre pixel
    // shows that the contents were kept.
    EXPECT_EQ(main->render_image(0, QSize(10, 10)).pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(NativeHostile, KeptClipboardInputsPasteOrFailCleanly)
{
    QDir dir(QStringLiteral(KV_TEST_DATA_DIR "/fuzz-clipboard"));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for ( const QString& name : files )
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto data = io::kelvane::KelvaneMime().deserialize(file.readAll());
        // An empty result is a valid refusal. Otherwise the main composition must belong to the
        // document handed over with it, not to some other one.
        if ( !data.empty() )
        {
            EXPECT_EQ(data.main->document(), data.document.get()) << name.toStdString();
        }
    }
}

TEST_F(NativeHostile, FramesAndFrameRatesMustBeFiniteNumbers)
{
    struct Case
    {
        double value;
        bool taken;
    };
    // The limit is not the range of int, as 1e20 is taken. 1e308 is finite as a double but too
    // large for a float, where it would turn into infinity.
    for ( const Case& c : {
              Case{12, true},
              Case{2.5, true},
              Case{1e20, true},
              Case{-3e9, false},
              Case{1e308, false},
              Case{-1e308, false},
          } )
    {
        model::AnimationContainer timing(&document);
        reload(&timing, QJsonObject{{"__type__", "AnimationContainer"},
                                    {"first_frame", 0},
                                    {"last_frame", c.value}});
        if ( c.taken )
            EXPECT_FLOAT_EQ(timing.last_frame.get(), float(c.value)) << c.value;
        else
            EXPECT_TRUE(std::isfinite(timing.last_frame.get())) << c.value;

        model::AnimationContainer start(&document);
        reload(&start, QJsonObject{{"__type__", "AnimationContainer"}, {"first_frame", c.value}});
        EXPECT_TRUE(std::isfinite(start.first_frame.get())) << c.value;
        // Both sides are booleans: 12 must be stored and -3e9 must not. The comparison is made in
        // float because 1e20 has no exact float form and would differ from the double.
        EXPECT_EQ(start.first_frame.get() == float(c.value), c.taken && c.value >= 0) << c.value;

        model::Composition comp(&document);
        reload(&comp, QJsonObject{{"__type__", "Composition"}, {"fps", c.value}});
        EXPECT_TRUE(std::isfinite(comp.fps.get())) << c.value;
        EXPECT_EQ(comp.fps.get() == float(c.value), c.taken) << c.value;
    }
}

TEST_F(NativeHostile, WarningsQuoteOnlyAnExcerptOfTheFile)
{
    // The long text is used as a name, as an unknown key and as an unknown type, three places from
    // which a message could quote it.
    const QString huge(100000, QLatin1Char('x'));
    model::Group group(&document);
    MessageLog log(&format);
    reload(&group, QJsonObject{{"__type__", "Group"},
                               {"name", huge},
                               {huge, 1},
                               {"shapes", QJsonArray{QJsonObject{{"__type__", huge}}}}});
    ASSERT_GE(log.lines.size(), 2);
    for ( const QString& line : log.lines )
        EXPECT_LT(line.size(), 200) << line.left(120).toStdString();
}

/// 100,000 keyframes of one property all load (their speed is in the native benchmark).
TEST_F(NativeHostile, ManyKeyframesAllLoad)
{
    QJsonArray keyframes;
    // The times are all different, so no keyframe can take the place of another and the final
    // count is exact. Values cycle from 0 to 6, for example 1 at time 8.
    for ( int i = 0; i < 100000; i++ )
        keyframes.push_back(QJsonObject{{"time", i}, {"value", double(i % 7)}});
    model::Composition loaded_into(&document);
    reload(&loaded_into,
           QJsonObject{{"__type__", "Composition"},
                       {"shapes", QJsonArray{QJsonObject{
                                      {"__type__", "Layer"},
                                      {"opacity", QJsonObject{{"keyframes", keyframes}}}}}}});
    // Must stop the test on failure, because the next line indexes the list and casts without a
    // check.
    ASSERT_EQ(loaded_into.shapes.size(), 1);
    auto layer = static_cast<model::Layer*>(loaded_into.shapes[0]);
    EXPECT_EQ(layer->opacity.keyframe_count(), 100000);
}
