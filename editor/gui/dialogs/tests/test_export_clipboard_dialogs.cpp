/*
 * Drives the image sequence export dialog and the clipboard inspector through their own widgets.
 * The export tests find editors by object name, set them and call render() directly, then judge
 * the files in a temporary folder, the dialog's result and the text of message boxes. A render
 * with something to report opens a modal box, so the ModalScript step that answers it is
 * registered before render(). The clipboard test fills the system clipboard before it builds the
 * inspector, which reads it on construction.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPainter>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "document_fixture.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/dialogs/clipboard_inspector.hpp"
#include "editor/gui/dialogs/export_image_sequence_dialog.hpp"
#include "modal_script.hpp"

using namespace kelvane;
using kelvane::gui::ClipboardInspector;
using kelvane::gui::ExportImageSequenceDialog;

namespace {

// The end of the range is exclusive, so the width follows last - 1: 0 to 100 ends at frame 99 and
// takes 2 digits, 0 to 101 ends at 100 and takes 3. A negative start counts without its sign, so
// -150 gives 3. Two edge results are pinned as well: 0 to 1, whose one frame is 0, gives 0, and
// the empty range 0 to 0 gives 1.
TEST(ExportImageSequence, FrameNumberWidth)
{
    struct Case
    {
        int first, last, width;
    };
    for ( const auto& c : std::vector<Case>{
              {0, 60, 2}, {0, 100, 2}, {0, 101, 3}, {0, 1, 0}, {0, 0, 1}, {-150, 20, 3}} )
        EXPECT_EQ(ExportImageSequenceDialog::frame_number_width(c.first, c.last), c.width)
            << c.last;
}

// GoogleTest builds a new fixture for each test, so neither files nor changes to the document
// carry over from one test to the next.
struct ExportImageSequenceTest : ::testing::Test
{
    QTemporaryDir dir;
    std::unique_ptr<model::Document> document = gui::test::make_document("Seq", 32, 24, 60, 0, 60);
    model::Composition* comp() { return document->assets()->compositions()->values[0]; }

    // Sorted by name, which for zero-padded numbers is frame order too, so the first and last
    // entries are the first and last frames.
    QStringList written(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
};

TEST_F(ExportImageSequenceTest, WritesNumberedFramesWithStep)
{
    ExportImageSequenceDialog dialog(comp(), QDir(dir.path()));
    auto* formats = dialog.findChild<QComboBox*>("input_format");
    EXPECT_EQ(formats->currentText(), ".png");
    EXPECT_EQ(formats->findText(".svg"), -1);
    EXPECT_EQ(formats->findText(".svgz"), -1);
    EXPECT_EQ(dialog.findChild<QSpinBox*>("input_frame_to")->value(), 60);

    dialog.render();
    QStringList files = written(dir.path());
    // Frames 0 to 59: the end value 60 is not rendered. This is an assertion because front() and
    // back() need a list that is not empty.
    ASSERT_EQ(files.size(), 60);
    EXPECT_EQ(files.front(), "Frame 00.png");
    EXPECT_EQ(files.back(), "Frame 59.png");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QImage frame(dir.filePath("Frame 10.png"));
    EXPECT_EQ(frame.size(), QSize(32, 24));

    // A missing folder whose parent exists is made; step 10 renders 0 to 50.
    QString sub = dir.filePath("sub");
    ExportImageSequenceDialog stepped(comp(), QDir(dir.path()));
    stepped.findChild<QLineEdit*>("input_path")->setText(sub);
    stepped.findChild<QSpinBox*>("input_frame_step")->setValue(10);
    stepped.findChild<QLineEdit*>("input_name")->setText("f{frame}");
    stepped.render();
    EXPECT_EQ(written(sub),
              (QStringList{"f00.png", "f10.png", "f20.png", "f30.png", "f40.png", "f50.png"}));
}

// The frames are painted in the format the fill draws into; the files keep the pixels that
// painting straight into their own format gave, soft edges and see-through colours included.
TEST_F(ExportImageSequenceTest, FramesKeepTheirPixels)
{
    // Inserts a new object and returns a pointer of its concrete type, so that its properties can
    // be set afterwards. The decltype names that type without evaluating object, which has already
    // been moved from.
    auto add = [&](auto* list, auto object) {
        return static_cast<decltype(object.get())>(list->insert(std::move(object), -1));
    };
    model::Document* doc = document.get();
    auto* layer = add(&comp()->shapes, std::make_unique<model::Layer>(doc));
    layer->animation->last_frame.set(60);
    auto* fill = add(&layer->shapes, std::make_unique<model::Fill>(doc));
    // Alpha 140 at opacity 0.7 comes to about 98 of 255, so the shapes are translucent and
    // rounding differences between pixel formats can show.
    fill->color.set(QColor(20, 200, 90, 140));
    fill->opacity.set(0.7);
    auto* ellipse = add(&layer->shapes, std::make_unique<model::Ellipse>(doc));
    // Fractional sizes and positions leave pixels partly covered along the edges. The two
    // keyframes move the ellipse, so a file holding the wrong frame would differ as well.
    ellipse->size.set(QSizeF(19.3, 13.7));
    ellipse->position.set_keyframe(0, QPointF(8.2, 9.1));
    ellipse->position.set_keyframe(60, QPointF(25.7, 14.3));
    auto* rect = add(&layer->shapes, std::make_unique<model::Rect>(doc));
    rect->size.set(QSizeF(11.5, 9.25));
    rect->position.set(QPointF(16.4, 12.6));

    ExportImageSequenceDialog dialog(comp(), QDir(dir.path()));
    dialog.findChild<QSpinBox*>("input_frame_step")->setValue(15);
    dialog.render();
    for ( int frame : {0, 15, 30, 45} )
    {
        SCOPED_TRACE(frame);
        QImage expected(32, 24, QImage::Format_ARGB32);
        // A new QImage has uninitialised pixels, so it has to be cleared before translucent shapes
        // are painted over it.
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        comp()->paint(&painter, frame, model::VisualNode::Render, nullptr);
        painter.end();
        QImage written =
            QImage(dir.filePath(QStringLiteral("Frame %1.png").arg(frame, 2, 10, QLatin1Char('0'))))
                .convertToFormat(QImage::Format_ARGB32);
        // pixel() needs coordinates inside the image, so a size mismatch has to end the test
        // before the loop.
        ASSERT_EQ(written.size(), expected.size());
        // Counting the mismatches gives one number on failure instead of a message for each of the
        // 768 pixels.
        int differ = 0;
        for ( int y = 0; y < expected.height(); ++y )
            for ( int x = 0; x < expected.width(); ++x )
                differ += written.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(ExportImageSequenceTest, EmptyRangeAndUnwritableFrames)
{
    ExportImageSequenceDialog empty(comp(), QDir(dir.path()));
    // From 60 to 60 holds no frame, which ends in acceptance with no file written.
    empty.findChild<QSpinBox*>("input_frame_from")->setValue(60);
    empty.render();
    EXPECT_TRUE(written(dir.path()).isEmpty());
    EXPECT_EQ(empty.result(), QDialog::Accepted);

    // Frames aimed at a subfolder that does not exist are reported, not silently dropped.
    ExportImageSequenceDialog missing(comp(), QDir(dir.path()));
    // Step 30 over 0 to 60 gives frames 0 and 30, each aimed at a folder named after its own
    // number, hence 2 of 2 in the warning.
    missing.findChild<QLineEdit*>("input_name")->setText("{frame}/x");
    missing.findChild<QSpinBox*>("input_frame_step")->setValue(30);
    QString warning;
    gui::test::ModalScript script;
    script.on<QMessageBox>([&](QMessageBox* box) {
        warning = box->text();
        box->accept();
    });
    missing.render();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(warning, "Could not write 2 of 2 frames");
    EXPECT_EQ(missing.result(), QDialog::Accepted);

    // An image the animation links to is the user's picture, never a frame.
    const QString picture = dir.filePath("picture.png");
    QImage(4, 3, QImage::Format_ARGB32).save(picture);
    ASSERT_NE(document->assets()->add_image_file(picture, false), nullptr);
    ExportImageSequenceDialog linked(comp(), QDir(dir.path()));
    // Without {frame} in the name, frames 0 and 30 both resolve to picture.png, the linked file,
    // and both are refused.
    linked.findChild<QLineEdit*>("input_name")->setText("picture");
    linked.findChild<QSpinBox*>("input_frame_step")->setValue(30);
    gui::test::ModalScript again;
    again.on<QMessageBox>([&](QMessageBox* box) {
        warning = box->text();
        box->accept();
    });
    linked.render();
    // The first box left the same text in warning, so done() is what shows that a second box
    // appeared.
    EXPECT_TRUE(again.done());
    EXPECT_EQ(warning, "Could not write 2 of 2 frames");
    // A frame written over the picture would have made it 32 x 24.
    EXPECT_EQ(QImage(picture).size(), QSize(4, 3));
}

// A range or a canvas from a file that no export could finish is refused with the numbers
// and the limit, before the folder is made or any frame written.
TEST_F(ExportImageSequenceTest, EndlessRangesAndHugeCanvasesWriteNothing)
{
    struct Case
    {
        const char* name;
        float last;
        int side;
        const char* message;
    };
    // Each case breaks one limit alone. The first range does not fit an int and is reported as
    // 2147483647, the largest int, on a small canvas. The second has 2 frames, but 20000 x 20000
    // is 400000000 pixels, above 268435456.
    const Case cases[] = {
        {"endless range", 1e12f, 32,
         "An export of 2147483647 frames is too long: the most is 216000 frames"},
        {"huge canvas", 2, 20000,
         "An image of 20000 x 20000 pixels is too large to render: the most is 268435456 pixels"},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        comp()->animation->last_frame.set(c.last);
        comp()->width.set(c.side);
        comp()->height.set(c.side);
        const QString folder = dir.filePath(c.name);
        ExportImageSequenceDialog dialog(comp(), QDir(dir.path()));
        dialog.findChild<QLineEdit*>("input_path")->setText(folder);
        QString error;
        gui::test::ModalScript script;
        script.on<QMessageBox>([&](QMessageBox* box) {
            error = box->text();
            box->accept();
        });
        dialog.render();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(error, c.message);
        EXPECT_FALSE(QFileInfo::exists(folder));
        // A refused export leaves the dialog unaccepted, unlike single frames that fail to write,
        // which still end in Accepted.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
}

TEST(ClipboardInspector, OneTabPerTypeWithHexForBinaryTypes)
{
    auto* data = new QMimeData();
    data->setData("text/plain", "hello");
    // The length is given explicitly, so the array holds exactly these two raw bytes.
    data->setData("application/x.kelvane-node-uuid", QByteArray("\x01\xab", 2));
    data->setData("application/vnd.kelvane.deru+json", "{}");
    // The clipboard takes ownership of data, so the test does not delete it.
    QGuiApplication::clipboard()->setMimeData(data);

    ClipboardInspector inspector;
    auto* tabs = inspector.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    QMap<QString, QString> pages;
    // An ampersand in a tab's text marks a mnemonic; it is stripped so that pages can be looked up
    // by the plain type name.
    for ( int i = 0; i < tabs->count(); i++ )
        pages[tabs->tabText(i).remove('&')] =
            qobject_cast<QPlainTextEdit*>(tabs->widget(i))->toPlainText();
    ASSERT_TRUE(pages.contains("text/plain"));
    EXPECT_EQ(pages["text/plain"], "hello");
    EXPECT_EQ(pages["application/vnd.kelvane.deru+json"], "{}");
    // The bytes 01 and ab close the page as hex digits after blank lines, while the two text types
    // above appear verbatim.
    EXPECT_TRUE(pages["application/x.kelvane-node-uuid"].endsWith("\n\n\n\n01ab"));

    QGuiApplication::clipboard()->clear();
    // The button makes the inspector read the clipboard again; with nothing on it, no tab remains.
    inspector.findChild<QPushButton*>()->click();
    EXPECT_EQ(tabs->count(), 0);
}

} // namespace
