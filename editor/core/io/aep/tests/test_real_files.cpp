// Projects saved by After Effects itself, from the shared fixtures: each is read to its end,
// and the document holds what the project's own chunks say it holds.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "tests/support/fixtures.hpp"

using namespace kelvane;

namespace {

QString fixture_dir()
{
    return QString::fromStdString(kelvane::test::fixture_path("aep"));
}

struct CompositionFacts
{
    QString name;
    int width;
    int height;
    float fps;
    int layers;
};

struct ProjectFacts
{
    const char* file;
    /// Empty when the project opens; else the one error it gives.
    QString error;
    std::vector<CompositionFacts> compositions;
    int images;
    int colors;
};

} // namespace

TEST(AepRealFiles, ReadToTheEnd)
{
    if ( !QDir(fixture_dir()).exists() )
        GTEST_SKIP() << kelvane::test::fixtures_missing("aep");

    // Counts, sizes and rates as the "cdta" and "Layr" chunks of each file give them; the two
    // nearly empty projects have no composition at all. The footage item of Item-01 is a
    // placeholder for missing footage, with no file path, so it gives no image.
    const QString none = QStringLiteral("Could not load file: no composition in the project");
    const std::vector<ProjectFacts> table{
        {"Item-01.aep", {}, {{"Comp 01", 351, 856, 21, 2}, {"Comp 02", 452, 639, 29, 0}}, 0, 4},
        {"Layer-01.aep", {}, {{"Comp 01", 1920, 1080, 60, 17}}, 0, 1},
        {"BPC-8.aep", none, {}, 0, 0},
        {"ExEn-js.aep", none, {}, 0, 0},
    };
    io::ImportExport* format = io::IoRegistry::instance().from_slug(QStringLiteral("aep"));
    ASSERT_NE(format, nullptr);
    for ( const ProjectFacts& facts : table )
    {
        SCOPED_TRACE(facts.file);
        QStringList errors, others;
        QObject::connect(format, &io::ImportExport::message, format,
                         [&](const QString& text, app::log::Severity severity) {
                             (severity == app::log::Error ? errors : others) << text;
                         });
        QFile file(QDir(fixture_dir()).filePath(QString::fromLatin1(facts.file)));
        model::Document document;
        const bool ok = format->open(file, file.fileName(), &document, {});
        format->disconnect(format, &io::ImportExport::message, format, nullptr);
        std::printf("%s: %s; warnings: %s\n", facts.file,
                    ok ? "opened" : qPrintable(errors.join("; ")), qPrintable(others.join("; ")));

        if ( !facts.error.isEmpty() )
        {
            EXPECT_FALSE(ok);
            EXPECT_EQ(errors, QStringList{facts.error});
            continue;
        }
        ASSERT_TRUE(ok) << errors.join('\n').toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        const auto& comps = document.assets()->compositions()->values;
        ASSERT_EQ(comps.size(), int(facts.compositions.size()));
        for ( int i = 0; i < comps.size(); i++ )
        {
            const CompositionFacts& expected = facts.compositions[std::size_t(i)];
            EXPECT_EQ(comps[i]->name.get(), expected.name);
            EXPECT_EQ(comps[i]->width.get(), expected.width);
            EXPECT_EQ(comps[i]->height.get(), expected.height);
            EXPECT_EQ(comps[i]->fps.get(), expected.fps);
            EXPECT_EQ(comps[i]->shapes.size(), expected.layers);
            // A frame renders: the reader left nothing behind that the renderer trips on.
            EXPECT_FALSE(comps[i]->render_image(0, QSize(64, 64)).isNull());
        }
        EXPECT_EQ(document.assets()->images()->values.size(), facts.images);
        EXPECT_EQ(document.assets()->colors()->values.size(), facts.colors);
    }
}
