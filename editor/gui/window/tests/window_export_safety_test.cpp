// Exports read the document and change nothing of it: every format the window offers, written
// through the window's own export (on the save worker) and through the real program's
// command line, from one document that holds every kind of node.
#include <atomic>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUndoStack>

#include "editor/core/io/base.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/gui/entry/tests/every_node_document.hpp"
#include "window_io_fixture.hpp"

using namespace kelvane;
using kelvane::gui::test::EveryNodeBuilder;
using kelvane::gui::test::ModalScript;
using kelvane::gui::test::WindowIoTest;

namespace {

/// One export of the table: a format by slug (an HTML preview of the window for "_html"), the
/// file it writes, settings of its own, whether the format refuses this document, and a text
/// the file holds.
struct ExportRow
{
    const char* name;
    const char* slug;
    const char* file;
    QVariantMap settings = {};
    bool refused = false;
    const char* holds = nullptr;
};

/// The linked image, embedded in what is written.
constexpr const char* embedded_png = "data:image/png;base64,";

void PrintTo(const ExportRow& row, std::ostream* out)
{
    *out << row.name;
}

/// Every format the program writes.
const std::vector<ExportRow>& format_rows()
{
    static const std::vector<ExportRow> rows{
        {"Native", "kelvane", "out.deru"},
        {"Lottie", "lottie", "out.json"},
        {"LottieEmbeddingImages",
         "lottie",
         "embedded.json",
         {{"auto_embed", true}},
         false,
         embedded_png},
        // A sticker is 512 pixels square and has neither images nor masks.
        {"Telegram", "tgs", "out.tgs", {}, true},
        {"Svg", "svg", "out.svg"},
        {"Rive", "rive", "out.riv"},
        {"AndroidDrawable", "avd", "out.xml"},
        {"SpriteSheet", "spritesheet", "sheet.png"},
        {"Video", "video", "out.mp4"},
    };
    return rows;
}

/// The formats, and the window's previews in a browser.
const std::vector<ExportRow>& window_rows()
{
    static const std::vector<ExportRow> rows = [] {
        std::vector<ExportRow> all = format_rows();
        all.push_back({"LottieHtmlPreview", "lottie_html", "", {}, false, embedded_png});
        all.push_back({"SvgHtmlPreview", "svg_html", ""});
        all.push_back({"RiveHtmlPreview", "rive_html", ""});
        return all;
    }();
    return rows;
}

/// The formats with their own settings: the command line writes with those.
const std::vector<ExportRow>& command_line_rows()
{
    static const std::vector<ExportRow> rows = [] {
        std::vector<ExportRow> plain;
        for ( const ExportRow& row : format_rows() )
            if ( row.settings.isEmpty() )
                plain.push_back(row);
        return plain;
    }();
    return rows;
}

std::string row_name(const ::testing::TestParamInfo<ExportRow>& info)
{
    return info.param.name;
}

/// Catches the page the window hands to the browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QUrl url;
public slots:
    void open(const QUrl& opened) { url = opened; }
};

/// Counts every change signal of a document, from whichever thread it comes, by name.
class DocumentSignals
{
public:
    explicit DocumentSignals(model::Document* document)
    {
        using model::Document;
        watch(document, &Document::graphics_invalidated, "graphics_invalidated");
        watch(document, &Document::visual_node_changed, "visual_node_changed");
        watch(document, &Document::child_list_changed, "child_list_changed");
        watch(document, &Document::current_time_changed, "current_time_changed");
        watch(document, &Document::filename_changed, "filename_changed");
        watch(document, &Document::record_to_keyframe_changed, "record_to_keyframe_changed");
        watch(&document->undo_stack(), &QUndoStack::indexChanged, "undo index");
    }
    ~DocumentSignals()
    {
        for ( const auto& connection : connections )
            QObject::disconnect(connection);
    }

    int fired() const { return count.load(); }
    /// The first signal that fired, for the failure message.
    std::string first() const { return first_name.load() ? first_name.load() : ""; }

private:
    template <class Sender, class Signal>
    void watch(Sender* sender, Signal signal, const char* name)
    {
        connections.push_back(QObject::connect(
            sender, signal, sender,
            [this, name](auto&&...) {
                const char* none = nullptr;
                first_name.compare_exchange_strong(none, name);
                count++;
            },
            Qt::DirectConnection));
    }

    std::vector<QMetaObject::Connection> connections;
    std::atomic<int> count = 0;
    std::atomic<const char*> first_name = nullptr;
};

/// What an export must leave as it was.
struct DocumentState
{
    int nodes;
    int undo_index;
    int undo_count;
    bool clean;
    bool operator==(const DocumentState&) const = default;
};

DocumentState state_of(model::Document* document)
{
    return {gui::test::node_count(document->assets()), document->undo_stack().index(),
            document->undo_stack().count(), document->undo_stack().isClean()};
}

void PrintTo(const DocumentState& s, std::ostream* out)
{
    *out << "nodes " << s.nodes << ", undo " << s.undo_index << "/" << s.undo_count
         << (s.clean ? " clean" : " modified");
}

QVariantMap default_settings(io::ImportExport* format, model::Composition* comp)
{
    QVariantMap values;
    if ( auto group = format->save_settings(comp) )
        for ( const auto& setting : group->settings() )
            values[setting.slug] = setting.default_value;
    return values;
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Whether what a format wrote reads back: through our own reader of the format, or as an
/// image, a page or a video file for the formats we do not read.
void expect_reads_back(const QString& slug, const QString& path)
{
    ASSERT_TRUE(QFileInfo(path).size() > 0) << path.toStdString();
    io::ImportExport* reader = io::IoRegistry::instance().from_slug(slug);
    bool readable = false;
    for ( io::ImportExport* importer : io::IoRegistry::instance().importers() )
        readable |= importer == reader;
    if ( readable )
    {
        model::Document back(path);
        QFile file(path);
        ASSERT_TRUE(reader->open(file, path, &back, {})) << path.toStdString();
        model::Composition* comp = io::first_composition(&back);
        ASSERT_NE(comp, nullptr);
        EXPECT_FALSE(comp->shapes.empty());
    }
    else if ( slug == "spritesheet" )
    {
        EXPECT_FALSE(QImage(path).isNull());
    }
    else if ( slug.endsWith("_html") )
    {
        EXPECT_TRUE(read_file(path).contains("<html"));
    }
    else if ( slug == "video" && QFileInfo::exists("/usr/bin/mediainfo") )
    {
        QProcess info;
        info.start("mediainfo", {"--Inform=Video;%Width%x%Height%", path});
        ASSERT_TRUE(info.waitForFinished(60000));
        EXPECT_EQ(info.readAllStandardOutput().trimmed().toStdString(), "200x160");
    }
}

/// The program's environment for a run: a private home, the offscreen platform.
QProcessEnvironment program_environment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

struct ProgramRun
{
    int exit_code = -1;
    bool crashed = true;
    QString err;
};

ProgramRun run_program(const QString& home, const QStringList& args)
{
    QProcess process;
    process.setProcessEnvironment(program_environment(home));
    process.setWorkingDirectory(home);
    process.start(KELVANE_BINARY, args);
    process.waitForFinished(300000);
    return {process.exitCode(), process.exitStatus() != QProcess::NormalExit,
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class WindowExportSafety : public WindowIoTest, public ::testing::WithParamInterface<ExportRow>
{
protected:
    void SetUp() override
    {
        WindowIoTest::SetUp();
        ASSERT_TRUE(gui::test::write_png(path("picture.png")));
        EveryNodeBuilder(document()).build(comp(), path("picture.png"));
        d->current_document_has_file = true;
    }

    /// Writes the row's file through the window: its export action, or its preview.
    QString write(const ExportRow& row)
    {
        const QString slug = row.slug;
        if ( slug.endsWith("_html") )
            return preview(slug);

        io::ImportExport* format = io::IoRegistry::instance().from_slug(slug);
        EXPECT_NE(format, nullptr) << row.slug;
        if ( !format )
            return {};
        d->export_options.format = format;
        d->export_options.path = QDir(dir.path());
        d->export_options.filename = path(row.file);
        d->export_options.settings = default_settings(format, comp());
        for ( auto it = row.settings.begin(); it != row.settings.end(); ++it )
            d->export_options.settings[it.key()] = it.value();
        window->document_export();
        const std::string status = status_text().toStdString();
        if ( row.refused )
        {
            EXPECT_TRUE(status.starts_with("Could not export file")) << status;
        }
        else
        {
            EXPECT_EQ(status, "File exported");
        }
        return path(row.file);
    }

    QString preview(const QString& slug)
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        if ( slug == "lottie_html" )
            d->preview_lottie("canvas");
        else if ( slug == "svg_html" )
            d->preview_svg();
        else
            d->preview_rive();
        QDesktopServices::unsetUrlHandler("file");
        return catcher.url.toLocalFile();
    }
};

TEST_P(WindowExportSafety, ExportThroughTheWindowLeavesTheDocumentAlone)
{
    const ExportRow& row = GetParam();
    const DocumentState before = state_of(document());
    QString written;
    {
        DocumentSignals signals_fired(document());
        written = write(row);
        EXPECT_EQ(signals_fired.fired(), 0) << "first: " << signals_fired.first();
    }
    // What the export queued on the window runs now: it finds the document as it was.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(state_of(document()), before);
    if ( row.refused )
    {
        EXPECT_FALSE(QFileInfo::exists(written));
    }
    else
    {
        expect_reads_back(row.slug, written);
    }
    if ( row.holds )
    {
        EXPECT_TRUE(read_file(written).contains(row.holds)) << row.holds;
    }
}

// The image the document links to is the user's picture: no export or save takes its place,
// under its own name or through a link to it.
TEST_F(WindowExportSafety, NoWriteTakesThePlaceOfALinkedImage)
{
    const QByteArray picture = read_file(path("picture.png"));
    ASSERT_FALSE(picture.isEmpty());
    ASSERT_TRUE(QFile::link(path("picture.png"), path("link.png")));
    // A drawing the document drew from a linked file, as the SVG reader records it.
    const QByteArray drawing =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";
    {
        QFile file(path("drawing.svg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(drawing) == drawing.size());
    }
    document()->add_drawn_file(path("drawing.svg"));
    for ( const char* name : {"picture.png", "link.png", "drawing.svg"} )
    {
        SCOPED_TRACE(name);
        io::ImportExport* sheet = format("spritesheet");
        ASSERT_NE(sheet, nullptr);
        d->export_options.format = sheet;
        d->export_options.path = QDir(dir.path());
        d->export_options.filename = path(name);
        d->export_options.settings = default_settings(sheet, comp());
        window->document_export();
        EXPECT_TRUE(status_text().startsWith("Could not export file"))
            << status_text().toStdString();

        io::Options save = document()->io_options();
        save.format = format("kelvane");
        save.path = QDir(dir.path());
        save.filename = path(name);
        document()->set_io_options(save);
        EXPECT_FALSE(d->save_document(false, false));
        EXPECT_EQ(read_file(path("picture.png")), picture);
        EXPECT_EQ(read_file(path("drawing.svg")), drawing);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, WindowExportSafety, ::testing::ValuesIn(window_rows()),
                         row_name);

class CommandLineExportSafety : public WindowExportSafety
{};

TEST_P(CommandLineExportSafety, ExportThroughTheCommandLineWritesAFileThatReadsBack)
{
    const ExportRow& row = GetParam();
    const QString input = path("every.deru");
    ASSERT_TRUE(io::save_file(io::IoRegistry::instance().from_slug("kelvane"), input, comp(), {}));

    ProgramRun run =
        run_program(dir.path(), {input, "-o", path(row.file), "--export-format", row.slug});
    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.exit_code, row.refused ? 1 : 0) << run.err.toStdString();
    if ( row.refused )
    {
        EXPECT_FALSE(QFileInfo::exists(path(row.file)));
    }
    else
    {
        expect_reads_back(row.slug, path(row.file));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, CommandLineExportSafety,
                         ::testing::ValuesIn(command_line_rows()), row_name);

// The table covers what the window offers: a format added later gets its row.
TEST_F(WindowIoTest, EveryExportFormatHasARowInTheExportTable)
{
    for ( io::ImportExport* format : io::IoRegistry::instance().exporters() )
    {
        bool found = false;
        for ( const ExportRow& row : format_rows() )
            found |= format->slug() == row.slug;
        EXPECT_TRUE(found) << format->slug().toStdString();
    }
}

// A frame rendered to an image through the window, the raster export, changes nothing either.
TEST_F(WindowIoTest, FrameRenderLeavesTheDocumentAlone)
{
    ASSERT_TRUE(gui::test::write_png(path("picture.png")));
    EveryNodeBuilder(document()).build(comp(), path("picture.png"));
    document()->set_current_time(6);
    const DocumentState before = state_of(document());

    ModalScript script;
    script.on<QFileDialog>([this](QFileDialog* dialog) {
        dialog->selectFile(path("frame.png"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    {
        DocumentSignals signals_fired(document());
        window->save_frame_bmp();
        EXPECT_EQ(signals_fired.fired(), 0) << "first: " << signals_fired.first();
    }
    ASSERT_TRUE(script.done());
    EXPECT_EQ(state_of(document()), before);
    EXPECT_FALSE(QImage(path("frame.png")).isNull());
}

namespace {

/// A text of a size Qt resolves no font at, or a huge one: whether it shows on the canvas
/// (-1: not looked at, the canvas being inside one letter), the least height it has, and
/// whether the size is reported as one no text is drawn at.
struct FontSizeRow
{
    const char* name;
    const char* svg;
    int ink;
    double min_height = 0;
    bool refused = false;
};

void PrintTo(const FontSizeRow& row, std::ostream* out)
{
    *out << row.name;
}

const FontSizeRow font_size_rows[] = {
    {"SizeZero",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"><text font-size="0">Some</text></svg>)svg",
     0},
    {"ThreeTenthsOfAPoint",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"><text font-size="0.3">Some</text></svg>)svg",
     0},
    {"TinyInAScaledGroup",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"><g transform="scale(100)"><text x="0.1" y="1.2" font-size="0.2">Some</text></g></svg>)svg",
     1},
    // A negative size is no size in CSS: the text keeps the size it inherits.
    {"Negative",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"><text x="10" y="100" font-size="-40">Some</text></svg>)svg",
     1, 1, false},
    {"Huge",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"><text x="0" y="190" font-size="100000">Some</text></svg>)svg",
     -1, 10000},
};

/// Whether an image has a pixel drawn dark and opaque.
bool has_ink(const QImage& image)
{
    for ( int y = 0; y < image.height(); y++ )
        for ( int x = 0; x < image.width(); x++ )
        {
            QColor c = image.pixelColor(x, y);
            if ( c.alpha() > 200 && c.lightness() < 80 )
                return true;
        }
    return false;
}

} // namespace

class FontSizes : public WindowIoTest, public ::testing::WithParamInterface<FontSizeRow>
{
protected:
    QString write_svg()
    {
        QString file = path("text.svg");
        write(file, GetParam().svg);
        return file;
    }
};

TEST_P(FontSizes, OpenInTheWindowDrawsOrSkipsTheText)
{
    window->document_open(write_svg());
    ASSERT_NE(comp(), nullptr);
    QVariantList texts = document()->find_by_type_name("TextShape");
    ASSERT_EQ(texts.size(), 1);
    auto text = qobject_cast<model::TextShape*>(texts[0].value<QObject*>());
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->local_bounding_rect(0).height(), GetParam().min_height);
    QImage image = comp()->render_image(0, QSize(200, 200), QColor());
    if ( GetParam().ink >= 0 )
    {
        EXPECT_EQ(has_ink(image), GetParam().ink == 1);
    }
}

TEST_P(FontSizes, CommandLineConvertsAndRendersIt)
{
    const QString svg = write_svg();
    for ( const QString& out : {path("text.json"), path("text.svg.svg")} )
    {
        ProgramRun run = run_program(dir.path(), {svg, "-o", out});
        ASSERT_FALSE(run.crashed) << run.err.toStdString();
        EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
        EXPECT_EQ(run.err.contains("is not drawn"), GetParam().refused) << run.err.toStdString();
    }
    EXPECT_TRUE(QJsonDocument::fromJson(read_file(path("text.json"))).isObject());

    ProgramRun render = run_program(dir.path(), {svg, "--render", path("text.png")});
    ASSERT_FALSE(render.crashed) << render.err.toStdString();
    ASSERT_EQ(render.exit_code, 0) << render.err.toStdString();
    if ( GetParam().ink >= 0 )
    {
        EXPECT_EQ(has_ink(QImage(path("text.png"))), GetParam().ink == 1);
    }
}

INSTANTIATE_TEST_SUITE_P(AnySize, FontSizes, ::testing::ValuesIn(font_size_rows),
                         [](const ::testing::TestParamInfo<FontSizeRow>& info) {
                             return std::string(info.param.name);
                         });

#include "window_export_safety_test.moc"
