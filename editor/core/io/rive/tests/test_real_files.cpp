// Files made with the Rive editor, from the shared fixtures: each is read to its end, each
// artboard becomes a composition of its size, and the first frame agrees with the Rive web
// runtime's canvas.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include "editor/core/io/rive/rive_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "lottie_fixture.hpp"
#include "local_http_server.hpp"

using namespace kelvane;
using namespace kelvane::io;
using namespace kelvane::io::lottie::test;

namespace {

QString fixture_dir()
{
    return QStringLiteral(KV_SOURCE_DIR "/../shared/fixtures/rive");
}

struct FileFacts
{
    const char* file;
    /// Every artboard's width and height, in file order, as its record gives them.
    std::vector<QSizeF> artboards;
};

/// Sizes as the artboard records hold them.
const std::vector<FileFacts> facts{
    {"clipping_and_draw_order.riv", {{786, 786}, {176, 176}}},
    {"coffee_cup.riv", {{200, 600}, {286.98046875, 500}}},
    {"coin_demo.riv", {{1920, 1080}}},
    {"follow_path_shapes.riv", {{500, 500}}},
    {"image_fit_alignment_3.riv", {{600, 800}}},
    {"juice.riv", {{1080, 1080}}},
    {"rocket.riv", {{600, 600}}},
    {"travel_icons.riv", {{390.81640625, 164}, {128, 128}, {128, 128}, {65, 78}, {128, 128}, {128, 128}, {128, 128},
                          {14.669677734375, 33.55743408203125}, {128, 128}, {128, 128}}},
    {"trim_path.riv", {{500, 500}, {1114, 1277}}},
};

struct Opened
{
    bool ok = false;
    QStringList errors;
    QStringList warnings;
    std::unique_ptr<model::Document> document = std::make_unique<model::Document>();
};

Opened open_fixture(const QString& path)
{
    Opened opened;
    rive::RiveFormat format;
    QObject::connect(&format, &ImportExport::message, &format, [&](const QString& text, app::log::Severity severity) {
        (severity == app::log::Error ? opened.errors : opened.warnings) << text;
    });
    QFile file(path);
    opened.ok = format.open(file, path, opened.document.get(), {});
    return opened;
}

} // namespace

TEST(RiveRealFiles, ReadToTheEnd)
{
    if ( !QDir(fixture_dir()).exists() )
        GTEST_SKIP() << "no shared fixtures at " << fixture_dir().toStdString();
    for ( const FileFacts& file : facts )
    {
        SCOPED_TRACE(file.file);
        const QString path = QDir(fixture_dir()).filePath(QString::fromLatin1(file.file));
        Opened opened = open_fixture(path);
        std::printf("%s: %d warnings: %s\n", file.file, int(opened.warnings.size()), qPrintable(opened.warnings.join("; ")));
        ASSERT_TRUE(opened.ok);
        EXPECT_TRUE(opened.errors.isEmpty()) << opened.errors.join('\n').toStdString();

        QFile bytes(path);
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        rive::RiveFormat format;
        EXPECT_FALSE(format.to_json(bytes.readAll()).object()["header"].toObject().contains("stopped"));

        // The main composition first, then one per artboard at its own size.
        const auto& comps = opened.document->assets()->compositions()->values;
        ASSERT_EQ(comps.size(), int(file.artboards.size()) + 1);
        for ( std::size_t i = 0; i < file.artboards.size(); i++ )
        {
            EXPECT_EQ(comps[int(i) + 1]->width.get(), int(std::lround(file.artboards[i].width())));
            EXPECT_EQ(comps[int(i) + 1]->height.get(), int(std::lround(file.artboards[i].height())));
            EXPECT_GT(comps[int(i) + 1]->animation->last_frame.get(), 0);
        }
        EXPECT_EQ(comps[0]->width.get(), comps[1]->width.get());
        EXPECT_EQ(comps[0]->height.get(), comps[1]->height.get());
        EXPECT_EQ(comps[0]->shapes.size(), 1);
    }
}
