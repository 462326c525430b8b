// What each reader leaves out of a file, through the program's command line: a conversion is
// an export of what was read, so whatever the reader could not bring in is told on standard
// error, once per kind however often the file holds it, and the run still succeeds.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "aep_fixture.hpp"
#include "cli_fixture.hpp"
#include "tests/support/fixtures.hpp"

namespace kelvane::gui::test {

namespace {

namespace fx = aep_fixture;

const char* const svg_of = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";

/// A drawing of two squares, each with the elements given inside it.
QByteArray svg_squares(const QByteArray& inside, const QByteArray& outside = {})
{
    const QByteArray square = "<rect width='40' height='40' fill='red'>" + inside + "</rect>";
    return svg_of + square + square + outside + "</svg>";
}

/// An animated drawable whose group g turns, once for each animator attribute list given.
QByteArray drawable(const QByteArrayList& animators, const QByteArray& vector_attributes = {})
{
    QByteArray targets;
    for ( const QByteArray& attributes : animators )
        targets += "<objectAnimator android:propertyName='rotation' android:duration='500' "
                   "android:valueFrom='0' android:valueTo='90' " +
                   attributes + "/>";
    return "<animated-vector xmlns:android='http://schemas.android.com/apk/res/android' "
           "xmlns:aapt='http://schemas.android.com/aapt'><aapt:attr name='android:drawable'>"
           "<vector android:width='24dp' android:height='24dp' android:viewportWidth='24' "
           "android:viewportHeight='24' " +
           vector_attributes +
           "><group android:name='g'><path android:fillColor='#f00' "
           "android:pathData='M0,0h10v10z'/></group></vector></aapt:attr>"
           "<target android:name='g'><aapt:attr name='android:animation'><set>" +
           targets + "</set></aapt:attr></target></animated-vector>";
}

fx::Entry entry(const char* name, fx::Node node)
{
    return {QString::fromLatin1(name), std::move(node)};
}

/// A project of two text layers and two solid layers matted by the layers above them.
QByteArray project_with_text_and_mattes()
{
    const QByteArray text =
        "/0 << /1 [[[[[(Arial)]]]]] >> /1 << /1 [[[(Hi) 0 0 0 0 [[]] [[]]]]] >>";
    auto transform = [] {
        return entry("ADBE Transform Group",
                     fx::group({entry("ADBE Position", fx::value({50, 50}, fx::Kind::Position))}));
    };
    std::vector<fx::Node> layers;
    for ( quint32 id : {1u, 2u, 3u, 4u} )
    {
        fx::LayerHeader header;
        header.id = id;
        const bool title = id <= 2;
        if ( title )
        {
            header.name = QStringLiteral("Title");
            header.type = 3;
        }
        else
        {
            header.source = 10;
            header.matte_mode = 1;
        }
        std::vector<fx::Entry> properties;
        properties.push_back(transform());
        if ( title )
            properties.push_back(
                entry("ADBE Text Properties",
                      fx::group({entry("ADBE Text Document", fx::text_document(text))})));
        layers.push_back(fx::layer(header, std::move(properties)));
    }
    return fx::write(
        fx::project({fx::comp_item({}, std::move(layers)),
                     fx::solid_item(10, QStringLiteral("Blue"), 100, 100, QColor(0, 0, 255))}),
        fx::Form::Rifx);
}

struct Case
{
    const char* name;
    const char* input;
    /// The input's contents; empty for the fixture file of that name.
    QByteArray contents;
    QStringList told;
};

} // namespace

TEST(CommandLine, ConversionsTellOnceWhatTheReaderLeftOut)
{
    const std::vector<Case> cases{
        {"SVG animations and text layout",
         "drawing.svg",
         svg_squares("<set attributeName='fill' to='blue' begin='1s' dur='1s'/>",
                     "<text y='80' letter-spacing='3'>A</text><text y='90' letter-spacing='3'>B"
                     "</text>"),
         {"Warning: `set` is not supported: it was left out of the drawing",
          "Warning: `letter-spacing` is not supported: it was left out of the drawing"}},
        {"SVG that holds nothing left out",
         "plain.svg",
         svg_squares("<animate attributeName='x' from='0' to='50' dur='1s'/>"),
         {}},
        {"drawable repeats and tint",
         "drawable.xml",
         drawable({"android:repeatCount='infinite'", "android:repeatCount='3'"},
                  "android:tint='#00f'"),
         {"Warning: `tint` is not imported; the drawing keeps its own colours",
          "Warning: Animator repeats (`repeatCount`) are not imported; each animator plays once"}},
        {"drawable that holds nothing left out",
         "plain.xml",
         drawable({"android:repeatCount='0'"}, "android:alpha='0.5'"),
         {}},
        {"After Effects text layers and track mattes",
         "project.aep",
         project_with_text_and_mattes(),
         {"Warning: Text layers are not imported; they are left empty",
          "Warning: Track mattes are not imported; the layers are drawn unmatted"}},
        {"Rive rounded corners and strokes that keep their width",
         "rive/travel_icons.riv",
         {},
         {"Warning: Rounded path corners are not imported; the corners are sharp",
          "Warning: Strokes that keep their width when scaled are not imported; they scale "
          "with their shapes"}},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        Sandbox box;
        const QString input = QFileInfo(QString::fromLatin1(c.input)).fileName();
        if ( c.contents.isEmpty() )
        {
            if ( !kelvane::test::have_fixtures("rive") )
                continue;
            const QDir fixtures(QString::fromStdString(kelvane::test::fixture_path()));
            ASSERT_TRUE(
                QFile::copy(fixtures.filePath(QString::fromLatin1(c.input)), box.path(input)));
        }
        else
        {
            QFile file(box.path(input));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
        }
        const RunResult run = box.run({input, "-o", "out.deru"});
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
        const QStringList told = run.err.split(u'\n').filter(QStringLiteral("Warning: "));
        for ( const QString& warning : c.told )
            EXPECT_EQ(told.count(warning), 1) << warning.toStdString();
        // A real file holds more than the case is about; what is made here holds no more.
        if ( !c.contents.isEmpty() )
        {
            EXPECT_EQ(told.size(), c.told.size()) << run.err.toStdString();
        }
        EXPECT_TRUE(QFileInfo(box.path("out.deru")).size() > 0);
    }
}

} // namespace kelvane::gui::test
