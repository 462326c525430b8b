// Numbers and shapes from a file beyond what a device can draw: small hostile files through the
// real program, which draws them without the part beyond reach and says so, or refuses them
// with a message, never crashing and writing nothing but its output.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>

#include "cli_fixture.hpp"

namespace kelvane::gui::test {

namespace {

/// A closed path of count points at the corners of a square 1e30 wide.
QByteArray far_outline(int count)
{
    QByteArrayList points, tangents;
    for ( int i = 0; i < count; i++ )
    {
        points += QByteArray("[") + (i % 2 ? "1e30" : "0") + "," + (i / 2 % 2 ? "1e30" : "0") + "]";
        tangents += "[0,0]";
    }
    const QByteArray still = tangents.join(',');
    return R"({"v":[)" + points.join(',') + R"(],"i":[)" + still + R"(],"o":[)" + still +
           R"(],"c":true})";
}

QByteArray lottie_layers(const QByteArray& layers, const QByteArray& extra = {})
{
    return R"({"w":200,"h":200,"fr":30,"ip":0,"op":10,)" + extra + R"("layers":[)" + layers + "]}";
}

QByteArray filled(const QByteArray& shapes)
{
    return R"({"ty":4,"ip":0,"op":10,"shapes":[{"ty":"gr","it":[)" + shapes +
           R"(,{"ty":"fl","c":{"k":[1,0,0,1]}},{"ty":"st","c":{"k":[0,0,1,1]},"w":{"k":2}}]}]})";
}

const QByteArray star =
    R"({"ty":"sr","sy":4294967295,"pt":{"k":5},"p":{"k":[100,100]},"r":{"k":0},)"
    R"("or":{"k":50},"os":{"k":0},"ir":{"k":20},"is":{"k":0}})";

struct Hostile
{
    const char* name;
    QByteArray contents;
    /// What standard error says, once each, of the parts left out.
    QStringList warnings;
    /// The colour of every pixel, where the drawing is known.
    QColor everywhere = {};
};

/// A 200 x 200 drawing of a red square as large under one far-reaching clip or mask.
QByteArray far_clipped(const QByteArray& definition, const QByteArray& use)
{
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">)svg" +
           definition + R"svg(<rect width="200" height="200" fill="red" )svg" + use + "/></svg>";
}

} // namespace

TEST(HostileGeometry, IsDrawnWithoutWhatLiesBeyondReach)
{
    const std::vector<Hostile> files = {
        {"trim_empty.json",
         R"({"layers":[{"ty":4,"op":10,"shapes":[{"ty":"gr","it":[{"ty":"sh"},{"ty":"st"},)"
         R"({"ty":"tm","s":{"a":0,"k":50}}]}]}]})",
         {}},
        {"modifiers_empty.json",
         lottie_layers(
             filled(R"({"ty":"sh","ks":{"k":{"v":[],"i":[],"o":[],"c":true}}},)"
                    R"({"ty":"sh","ks":{"k":{"v":[[1,1]],"i":[[0,0]],"o":[[0,0]],"c":false}}},)"
                    R"({"ty":"tm","e":{"k":50}},{"ty":"op","a":{"k":5}},{"ty":"rd","r":{"k":5}},)"
                    R"({"ty":"zz","s":{"k":5},"r":{"k":3}},{"ty":"pb","a":{"k":50}},)"
                    R"({"ty":"rp","c":{"k":3}})")),
         {}},
        {"gradient_radius.svg",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"><radialGradient id="g" r="1e300">)svg"
         R"svg(<stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></radialGradient>)svg"
         R"svg(<rect width="100" height="100" fill="url(#g)"/></svg>)svg",
         {"A gradient lies beyond the reach of the device"}},
        {"infinite_viewbox.svg",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="inf 0 200 200">)svg"
         R"svg(<mask id="m"><rect width="200" height="200" fill="white"/></mask>)svg"
         R"svg(<rect width="100" height="100" fill="green" mask="url(#m)"/></svg>)svg",
         {"View box inf 0 200 200 is out of range"}},
        {"far_clip.svg",
         far_clipped(
             R"svg(<clipPath id="c"><rect x="-1e29" y="-1e29" width="1e30" height="1e30"/></clipPath>)svg",
             R"svg(clip-path="url(#c)")svg"),
         {},
         Qt::red},
        {"far_mask.svg",
         far_clipped(
             R"svg(<mask id="m"><rect x="-1e29" y="-1e29" width="1e30" height="1e30" fill="white"/></mask>)svg",
             R"svg(mask="url(#m)")svg"),
         {},
         Qt::red},
        {"faded_precomp.json",
         R"({"assets":[{"id":"c","layers":[{"ty":4},{"ty":4}]}],"layers":[{"ty":0,"refId":"c",)"
         R"("ks":{"o":{"k":10},"a":{"k":[540,0]},"s":{"k":[65536,1e308]}},"w":1920}]})",
         {"A transform lies beyond the reach of the device"}},
        {"inverted_far_mask.json",
         lottie_layers(
             R"({"ty":4,"ip":0,"op":10,"hasMask":true,"masksProperties":[{"mode":"a","inv":true,)"
             R"("pt":{"k":)" +
             far_outline(200000) +
             R"(},"o":{"k":100},"x":{"k":1e9}}],)"
             R"("shapes":[{"ty":"rc","s":{"k":[100,100]},"p":{"k":[50,50]},"r":{"k":0}},)"
             R"({"ty":"fl","c":{"k":[0,1,0,1]}}]})"),
         {"A mask lies beyond the reach of the device"}},
        {"enumerations.json",
         lottie_layers(filled(R"({"ty":"rc","s":{"k":[100,100]},"p":{"k":[50,50]},"r":{"k":0}},)"
                              R"({"ty":"tm","e":{"k":50},"m":1000},)" +
                              star)),
         {"Invalid value for multiple", "Invalid value for type"}},
    };
    Sandbox box;
    std::vector<Sandbox::Command> commands;
    for ( const Hostile& file : files )
    {
        const QString folder = box.path(file.name);
        QDir().mkpath(folder);
        ASSERT_TRUE(write_text_file(folder + "/" + file.name, file.contents));
        // Each run on its own clock: a hang ends there and fails, as a crash does.
        commands.push_back({"timeout",
                            {"60", program_path(), QString(file.name) + "/" + file.name, "-r",
                             QString(file.name) + "/out.png"}});
    }
    const std::vector<RunResult> results = box.run_all(commands, 4);
    for ( std::size_t i = 0; i < files.size(); i++ )
    {
        const Hostile& file = files[i];
        const RunResult& result = results[i];
        SCOPED_TRACE(file.name);
        EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
        for ( const QString& warning : file.warnings )
            EXPECT_EQ(result.err.count(warning), 1) << result.err.toStdString();
        const QString folder = box.path(file.name);
        QStringList expected{file.name, "out.png"};
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden),
                  expected);
        const QImage image(folder + "/out.png");
        EXPECT_FALSE(image.isNull());
        if ( file.everywhere.isValid() )
        {
            QImage filled(image.size(), image.format());
            filled.fill(file.everywhere);
            EXPECT_EQ(image, filled);
        }
    }
}

} // namespace kelvane::gui::test
