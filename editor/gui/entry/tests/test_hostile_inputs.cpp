// A file from elsewhere draws itself and nothing more: small hostile files through the real
// program, which must put no byte of an outside picture into any output, contact no host and
// write nothing but the output it was given.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/stat.h>
#include <unistd.h>

#include "cli_fixture.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/utils/gzip.hpp"
#include "tests/support/png_bytes.hpp"

namespace kelvane::gui::test {

namespace {

/// The colour of the picture outside the documents' folder: no output may show it.
const QColor secret_color(0, 255, 0);

// The default side of 16 matches the 16 x 16 page that every document in these tests uses.
QByteArray png(const QColor& color, int size = 16)
{
    return kelvane::test::png_bytes(color, size, size);
}

// The type is written as given and never checked against the bytes, which lets a test label SVG
// text as image/png.
QByteArray data_url(const QByteArray& mime, const QByteArray& bytes)
{
    return "data:" + mime + ";base64," + bytes.toBase64();
}

/// Whether a picture in output (the output itself, PNG files inside it, base64 data URLs)
/// shows the secret colour. Only the PNG reader reads them: a drawing is never rendered here.
bool shows_secret(const QByteArray& output)
{
    std::vector<QByteArray> pictures;
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    // Each candidate runs from a signature to the end of the output, since the PNG reader stops at
    // the picture's own end and ignores what follows. The search resumes one byte further on, so
    // several pictures inside one file are all tried; an output that is itself a PNG is found at
    // 0.
    for ( qsizetype at = output.indexOf(signature); at >= 0;
          at = output.indexOf(signature, at + 1) )
        pictures.push_back(output.mid(at));
    // The class accepts a backslash because JSON may write a slash as \/, and the backslashes are
    // removed before decoding: "ab\/c" is matched whole and decoded as "ab/c". Without it the
    // match would end early and the picture would be cut short.
    static const QRegularExpression encoded(R"(data:image/[a-z+.-]+;base64,([A-Za-z0-9+/=\\]+))");
    for ( auto it = encoded.globalMatch(QString::fromLatin1(output)); it.hasNext(); )
        pictures.push_back(QByteArray::fromBase64(it.next().captured(1).remove('\\').toLatin1()));
    for ( const QByteArray& picture : pictures )
    {
        // Bytes that are no readable PNG give a null image, whose height is 0, so the loops below
        // pass over it.
        const QImage image =
            QImage::fromData(picture, "PNG").convertToFormat(QImage::Format_ARGB32);
        for ( int y = 0; y < image.height(); y++ )
            for ( int x = 0; x < image.width(); x++ )
            {
                const QColor pixel = image.pixelColor(x, y);
                // One nearly opaque, nearly pure green pixel is enough. The margins let a slightly
                // altered (10, 240, 10) still count, while red (255, 0, 0) or white does not.
                if ( pixel.alpha() > 200 && pixel.green() > 200 && pixel.red() < 60 &&
                     pixel.blue() < 60 )
                    return true;
            }
    }
    return false;
}

QByteArray read(const QString& path)
{
    // A file that is missing or can't be opened reads as empty, so shows_secret() finds nothing in
    // the output of a run that wrote none.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

/// A drawing whose only content is the picture it names by absolute path.
QByteArray drawing_naming(const QString& path)
{
    // The path goes in unescaped, so it must hold no character that XML reserves.
    return QStringLiteral(
               R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="16" height="16">)"
               R"(<image xlink:href="%1" width="16" height="16"/></svg>)")
        .arg(path)
        .toUtf8();
}

// The extra markup comes before the image, inside the same root element. Both arguments are
// inserted as they stand.
QByteArray svg_with_image(const QByteArray& href, const QByteArray& extra = {})
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="16" height="16">)" +
           extra + R"(<image xlink:href=")" + href + R"(" width="16" height="16"/></svg>)";
}

// The asset fields follow a comma inside the asset object, so they must be bare members and can't
// be empty. The extra part follows the closed assets array at the top level, so it has to bring
// its own leading comma. The layer finds the asset through the shared id "img".
QByteArray lottie_with_image(const QByteArray& asset_fields, const QByteArray& extra = {})
{
    return R"({"v":"5.7.0","fr":60,"ip":0,"op":60,"w":16,"h":16,"layers":[)"
           R"({"ty":2,"ind":1,"refId":"img","ip":0,"op":60,"st":0,"ks":{}}],)"
           R"("assets":[{"id":"img","w":16,"h":16,)" +
           asset_fields + "}]" + extra + "}";
}

QByteArray gzipped(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    utils::gzip::compress(bytes, buffer, {});
    return buffer.data();
}

/// Saves a 16 x 16 native document (or another format, by slug) whose one image shows bitmap.
void save_with_bitmap(const QString& path, const QString& slug,
                      const std::function<void(model::Bitmap*)>& fill)
{
    model::Document document(path);
    model::Composition* comp = document.assets()->add_comp_no_undo();
    comp->width.set(16);
    comp->height.set(16);
    // The document's image list takes ownership and hands back a plain pointer, which the shape
    // below refers to. The caller's fill sets where the picture comes from: embedded data, a file
    // name or a URL.
    auto bitmap =
        document.assets()->images()->values.insert(std::make_unique<model::Bitmap>(&document));
    fill(bitmap);
    auto layer = std::make_unique<model::Layer>(&document);
    layer->animation->last_frame.set(60);
    auto image = std::make_unique<model::Image>(&document);
    image->image.set(bitmap);
    layer->shapes.insert(std::move(image));
    comp->shapes.insert(std::move(layer));
    // ASSERT_TRUE can only be used in a function returning void, and on failure it leaves this
    // helper alone: the test is marked failed but its body runs on.
    ASSERT_TRUE(io::save_file(io::IoRegistry::instance().from_slug(slug), path, comp, {}));
}

// Gives each test its own sandbox, with the documents in doc/ and the secret picture in the
// sibling folder outside/, and a local listener that stands for every remote host. Documents point
// at the listener through remote(), and contacted() tells afterwards whether a run followed such a
// link.
class HostileInputs : public testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so tests running side by side don't collide;
        // remote() reads the chosen port back and is therefore useful only after this call.
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
        outside = box.path("outside/secret.png");
        ASSERT_TRUE(write_text_file(outside, png(secret_color)));
        QDir().mkpath(box.path("doc"));
    }

    QByteArray remote(const QString& name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2")
            .arg(listener.serverPort())
            .arg(name)
            .toUtf8();
    }

    /// Whether anything connected to the listener since the last call.
    bool contacted()
    {
        bool any = false;
        // The system completes connections to a listening socket by itself, so one made while the
        // program ran is still queued here, and a wait of 0 is enough to see it. Both loops drain
        // the queue, so the next call reports only newer connections.
        while ( listener.waitForNewConnection(0) )
            while ( QTcpSocket* socket = listener.nextPendingConnection() )
            {
                any = true;
                delete socket;
            }
        return any;
    }

    Sandbox box;
    QTcpServer listener;
    QString outside;
};

} // namespace

TEST_F(HostileInputs, NoOutsideByteReachesAnOutput)
{
    // This is SVG text that names the secret picture. Under a PNG label, it catches a reader that
    // goes by the content instead of the label, loads the drawing and follows its path.
    const QByteArray evil = drawing_naming(outside);
    const QByteArray evil_png_url = data_url("image/png", evil);
    write_text_file(box.path("doc/svg_data.svg"), svg_with_image(evil_png_url));
    write_text_file(box.path("doc/svg_data_svg.svg"),
                    svg_with_image(data_url("image/svg+xml", evil)));
    write_text_file(box.path("doc/lottie_data.json"),
                    lottie_with_image(R"("e":1,"u":"","p":")" + evil_png_url + '"'));
    write_text_file(box.path("doc/sticker.tgs"),
                    gzipped(lottie_with_image(R"("e":1,"u":"","p":")" + evil_png_url + '"')));
    write_text_file(box.path("doc/picture.png"), evil);
    // The name linked.png lies within the documents' folder, but the file it resolves to does not,
    // so a check of the path's text alone would let it through.
    QFile::link(outside, box.path("doc/linked.png"));
    write_text_file(box.path("doc/svg_link.svg"), svg_with_image("linked.png"));
    write_text_file(box.path("doc/lottie_link.json"),
                    lottie_with_image(R"("e":0,"u":"","p":"linked.png")"));
    save_with_bitmap(box.path("doc/native_data.deru"), "kelvane", [&](model::Bitmap* bitmap) {
        bitmap->format.set("png");
        bitmap->data.set(evil);
    });
    save_with_bitmap(box.path("doc/rive_data.riv"), "rive", [&](model::Bitmap* bitmap) {
        bitmap->format.set("png");
        bitmap->data.set(evil);
    });
    // Proves that the saved file really carries the drawing with its path. Had the writer dropped
    // the data, the probe below would pass without testing anything.
    ASSERT_TRUE(read(box.path("doc/rive_data.riv")).contains(outside.toUtf8()));
    // A picture opened by a relative name, and the user's own document linking a picture
    // outside its folder: those are drawn.
    write_text_file(box.path("doc/plain.png"), png(secret_color));
    save_with_bitmap(box.path("doc/native_link.deru"), "kelvane",
                     [&](model::Bitmap* bitmap) { bitmap->filename.set(outside); });

    struct Probe
    {
        QString input;
        QStringList outputs;
        // The last two probes set this to true. They also show that shows_secret() can recognise
        // the colour in a real render.
        bool shows = false;
    };
    const QStringList all = {"out.png", "out.json", "out.riv", "out.svg"};
    const std::vector<Probe> probes = {
        {"svg_data.svg", all},
        {"svg_data_svg.svg", all},
        {"lottie_data.json", {"out.png", "out.json"}},
        {"sticker.tgs", {"out.png"}},
        {"picture.png", {"out.png", "out.json"}},
        {"svg_link.svg", {"out.png", "out.svg"}},
        {"lottie_link.json", {"out.png"}},
        {"native_data.deru", {"out.png", "out.json", "out.riv"}},
        {"rive_data.riv", {"out.png", "out.json"}},
        {"plain.png", {"out.png"}, true},
        {"native_link.deru", {"out.png"}, true},
    };
    std::vector<Sandbox::Command> commands;
    std::vector<QString> written;
    for ( const Probe& probe : probes )
        for ( const QString& output : probe.outputs )
        {
            // All runs share one folder, so the input's base name keeps the outputs apart:
            // svg_data.svg with out.png becomes doc/svg_data.out.png.
            const QString name = "doc/" + QFileInfo(probe.input).completeBaseName() + "." + output;
            const QString option = output.endsWith(".png") ? "-r" : "-o";
            commands.push_back({{}, {"doc/" + probe.input, option, name}});
            written.push_back(name);
        }
    const std::vector<RunResult> results = box.run_all(commands);
    // The index walks the same nested order that filled the commands and names, so the three lists
    // stay in step: svg_data.svg has 0 to 3, svg_data_svg.svg 4 to 7, lottie_data.json 8 and 9.
    std::size_t index = 0;
    for ( const Probe& probe : probes )
        for ( std::size_t i = 0; i < std::size_t(probe.outputs.size()); i++, index++ )
        {
            const QByteArray output = read(box.path(written[index]));
            EXPECT_EQ(shows_secret(output), probe.shows)
                << written[index].toStdString() << ": " << results[index].err.toStdString();
            // A probe that must show nothing may also fail to convert. After a successful run, the
            // output must not hold the secret file's raw bytes either, which would catch a copy
            // embedded in a form that shows_secret() doesn't look for.
            if ( !probe.shows && results[index].exit_code == 0 )
            {
                EXPECT_FALSE(output.contains(read(outside))) << written[index].toStdString();
            }
        }
    EXPECT_FALSE(contacted());
}

TEST_F(HostileInputs, OpeningContactsNoHost)
{
    const QByteArray fonts = "<style>@font-face { font-family: Far; src: url(" +
                             remote("face.ttf") +
                             "); }</style>"
                             "<link rel=\"stylesheet\" href=\"" +
                             remote("sheet.css") + "\"/>";
    write_text_file(box.path("doc/remote.svg"), svg_with_image(remote("image.png"), fonts));
    // A Lottie asset's address is its folder "u" followed by its name "p", so the empty name
    // passed to remote() supplies the part up to the final slash.
    write_text_file(
        box.path("doc/remote.json"),
        lottie_with_image(
            R"("e":0,"u":")" + remote("") + R"(","p":"image.png")",
            R"(,"fonts":{"list":[{"fName":"Far","fFamily":"Far","fStyle":"Regular","origin":3,"fPath":")" +
                remote("font.css") + R"("}]})"));
    save_with_bitmap(box.path("doc/remote.deru"), "kelvane", [&](model::Bitmap* bitmap) {
        bitmap->url.set(QString::fromUtf8(remote("native.png")));
    });

    std::vector<Sandbox::Command> commands;
    for ( const char* input : {"remote.svg", "remote.json", "remote.deru"} )
    {
        // The whole input name is kept in the output's, as in remote.svg.png, because the three
        // inputs share the base name "remote" and would otherwise overwrite each other's results.
        commands.push_back({{}, {QString("doc/") + input, "-r", QString("doc/%1.png").arg(input)}});
        commands.push_back(
            {{}, {QString("doc/") + input, "-o", QString("doc/%1.json").arg(input)}});
    }
    // Success is required so that a run which gave up before reaching the links can't pass as one
    // that left them alone.
    for ( const RunResult& result : box.run_all(commands) )
        EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
    EXPECT_FALSE(contacted());

    // The window opens them and waits for the user before it fetches anything.
    for ( const char* input : {"doc/remote.svg", "doc/remote.json", "doc/remote.deru"} )
    {
        EXPECT_GT(run_measured(box, {input}, {}, true), 0) << input;
        // Asking after each input empties the queue, so a connection is charged to the document
        // that caused it.
        EXPECT_FALSE(contacted()) << input;
    }
}

TEST_F(HostileInputs, ALinkOfSomeoneElseInASharedFolderIsNotWrittenThrough)
{
    if ( ::geteuid() != 0 )
        GTEST_SKIP() << "making a link owned by another user needs root";
    const QString shared = box.path("shared");
    // The mode set next is that of a shared temporary folder: everyone may create entries, and the
    // sticky bit stops users from removing or renaming those of others.
    QDir().mkpath(shared);
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    const QString victim = box.path("outside/victim.png");
    write_text_file(victim, "precious");
    write_text_file(box.path("doc/small.svg"), svg_with_image(data_url("image/png", png(Qt::red))));

    for ( const QString option : {"-r", "-o"} )
    {
        // The suffix suits the option, a picture for -r and JSON for -o, so that the refusal comes
        // from the link and not from an unknown format.
        const QString trap = shared + (option == "-r" ? "/out.png" : "/out.json");
        ASSERT_TRUE(QFile::link(victim, trap));
        // lchown changes the owner of the link itself, where chown would follow it to the victim.
        // The id only has to differ from that of root, who runs the program.
        ASSERT_EQ(::lchown(QFile::encodeName(trap).constData(), 65534, 65534), 0);
        const RunResult result = box.run({"doc/small.svg", option, trap});
        EXPECT_NE(result.exit_code, 0) << option.toStdString();
        EXPECT_TRUE(result.err.contains("symbolic link")) << result.err.toStdString();
        EXPECT_TRUE(read(victim) == "precious");
        // The link must still be there: removing it and writing a new file in its place would
        // spare the victim but is not the expected refusal.
        EXPECT_TRUE(QFileInfo(trap).isSymLink());
    }
}

TEST_F(HostileInputs, AFolderWithAFamiliarPluginNameRunsNothingUnasked)
{
    // A plugin folder whose name some other program's plugin bears, never enabled here.
    write_boxes_plugin(box);
    const QString plugins = box.path("data/kelvane/kelvane/plugins/");
    ASSERT_TRUE(QDir().rename(plugins + "boxes", plugins + "dotLottie"));
    // The removal is asserted because a settings file left behind could still hold the plugin's
    // enabled state.
    ASSERT_TRUE(QFile::remove(box.path("data/kelvane/kelvane/settings.ini")));
    const RunResult result = box.run({"in.boxes", "-o", "out.json"});
    EXPECT_NE(result.exit_code, 0);
    // The exit code alone can't tell a plugin that never ran from one that ran and failed, so the
    // test also looks for the plugin's own message and for the output file.
    EXPECT_FALSE(result.out.contains("boxes plugin reading")) << result.out.toStdString();
    EXPECT_FALSE(QFile::exists(box.path("out.json")));
}

} // namespace kelvane::gui::test
