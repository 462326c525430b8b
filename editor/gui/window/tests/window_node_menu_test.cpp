// The node context menu over the window's side of it: precomposition layers, bitmaps and
// the group entries, each one undo step that undo takes back exactly.
#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/timeline/node_menu.hpp"
#include "editor/gui/timeline/node_menu_window.hpp"
#include "editor/gui/window/kelvane_window.hpp"
#include "editor/gui/window/window_node_menu.hpp"
#include "window_test_support.hpp"

using namespace kelvane;
using namespace kelvane::gui;

namespace {

using test::names;

/// Receives the addresses handed to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Grows over the whole life of the catcher, so a test compares running totals: two files
    // opened, and still two after an address that is refused.
    QList<QUrl> urls;

public slots:
    // Found by name through the meta-object, since setUrlHandler takes the string "open". Renaming
    // it or changing its parameter still compiles but breaks the call at run time.
    void open(const QUrl& url) { urls << url; }
};

class WindowNodeMenu : public testing::Test
{
protected:
    // One window serves the whole suite, while the document, adapter and nodes are new for each
    // test.
    static void SetUpTestSuite() { window = new KelvaneWindow(false, false); }
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
    }

    // Leaves main holding r0, r1, precomp, r3 and inner holding i0, i1, i2, with precomp showing
    // inner. Nothing here goes through an undo command, so a test starts with an empty stack and
    // can count steps from zero.
    WindowNodeMenu() : adapter(make_node_menu_window(window))
    {
        main = document.assets()->add_comp_no_undo();
        inner = document.assets()->add_comp_no_undo();
        for ( const char* name : {"r0", "r1"} )
            add<model::Rect>(main->shapes, name);
        precomp = add<model::PreCompLayer>(main->shapes, "precomp");
        precomp->composition.set(inner);
        add<model::Rect>(main->shapes, "r3");
        for ( const char* name : {"i0", "i1", "i2"} )
            add<model::Rect>(inner->shapes, name);
    }

    // Inserts at the end of the list, which takes ownership; the returned pointer is a borrowed
    // one for the test to use.
    template <class T>
    T* add(model::ShapeListProperty& list, const char* name)
    {
        auto node = std::make_unique<T>(&document);
        node->name.set(QString::fromLatin1(name));
        return static_cast<T*>(list.insert(std::move(node)));
    }

    /// The entry of a fresh menu for the node, null when the menu has none.
    QAction* entry(NodeMenu& menu, const QString& text) { return test::find_action(&menu, text); }

    // Returns false both for a missing entry and for a disabled one. QAction::trigger() does
    // nothing on a disabled action, so without the check a test could not tell that the entry
    // never ran.
    bool trigger(model::DocumentNode* node, const QString& text)
    {
        NodeMenu menu(node, adapter.get(), nullptr);
        QAction* action = entry(menu, text);
        if ( !action || !action->isEnabled() )
            return false;
        action->trigger();
        return true;
    }

    // Starts at 2, for main and inner.
    int comp_count() { return document.assets()->compositions()->values.size(); }

    static KelvaneWindow* window;
    model::Document document;
    // Declared after the document, so it is destroyed before it.
    std::unique_ptr<NodeMenuWindow> adapter;
    model::Composition* main = nullptr;
    model::Composition* inner = nullptr;
    model::PreCompLayer* precomp = nullptr;
};

KelvaneWindow* WindowNodeMenu::window = nullptr;

TEST_F(WindowNodeMenu, DecomposePutsTheClonesInTheLayersPlaceAndDropsAnUnusedComposition)
{
    // Taken before the step and compared after undo, so the layer and the dropped composition must
    // both come back as they were.
    QByteArray before = test::snapshot(&document);
    QString inner_uuid = inner->shapes[0]->uuid.get().toString();

    ASSERT_TRUE(trigger(precomp, "Decompose"));

    // The layer stood at index 2. The three clones take indexes 2 to 4 and r3 moves from 3 to 5.
    EXPECT_EQ(names(main->shapes), (QStringList{"r0", "r1", "i0", "i1", "i2", "r3"}));
    // The inserted shapes carry ids of their own, which shows that they are copies and not the
    // shapes of inner moved over.
    EXPECT_NE(main->shapes[2]->uuid.get().toString(), inner_uuid);
    // No other layer showed inner, so it goes along with the layer and the count drops from 2 to
    // 1.
    EXPECT_EQ(comp_count(), 1);
    EXPECT_EQ(test::undo_titles(&document), QStringList{"Decompose"});

    document.undo_stack().undo();
    EXPECT_EQ(test::snapshot(&document), before);
    document.undo_stack().redo();
    EXPECT_EQ(names(main->shapes), (QStringList{"r0", "r1", "i0", "i1", "i2", "r3"}));
}

TEST_F(WindowNodeMenu, DecomposeKeepsACompositionThatIsStillShown)
{
    // A second layer showing inner keeps it in use after precomp is gone, so both compositions
    // stay.
    add<model::PreCompLayer>(main->shapes, "again")->composition.set(inner);
    ASSERT_TRUE(trigger(precomp, "Decompose"));
    EXPECT_EQ(comp_count(), 2);
    EXPECT_EQ(names(main->shapes), (QStringList{"r0", "r1", "i0", "i1", "i2", "r3", "again"}));
}

TEST_F(WindowNodeMenu, DecomposeWithoutACompositionOnlyRemovesTheLayer)
{
    auto empty = add<model::PreCompLayer>(main->shapes, "empty");
    ASSERT_TRUE(trigger(empty, "Decompose"));
    // Nothing takes the place of the removed layer, and precomp with its composition is left
    // alone.
    EXPECT_EQ(names(main->shapes), (QStringList{"r0", "r1", "precomp", "r3"}));
    EXPECT_EQ(comp_count(), 2);
    EXPECT_EQ(document.undo_stack().count(), 1);
}

TEST_F(WindowNodeMenu, RenameFromComposition)
{
    // Set directly on the property, which pushes no step, so the count of 1 below belongs to the
    // rename.
    inner->name.set("Inner");
    ASSERT_TRUE(trigger(precomp, "Rename from Composition"));
    EXPECT_EQ(precomp->name.get(), "Inner");
    EXPECT_EQ(document.undo_stack().count(), 1);
    document.undo_stack().undo();
    EXPECT_EQ(precomp->name.get(), "precomp");

    // Without a composition there is nothing to take the name from: no step.
    auto empty = add<model::PreCompLayer>(main->shapes, "empty");
    ASSERT_TRUE(trigger(empty, "Rename from Composition"));
    EXPECT_EQ(empty->name.get(), "empty");
    EXPECT_EQ(document.undo_stack().count(), 1);
    // The count alone would prove nothing: the undone rename is still on the stack for redo, and a
    // new push would replace it and leave the count at 1 again. That there is nothing to undo
    // shows that no step was pushed.
    EXPECT_FALSE(document.undo_stack().canUndo());
}

TEST_F(WindowNodeMenu, BitmapEntriesFollowTheBitmap)
{
    QTemporaryDir dir;
    QString file = dir.filePath("pixel.png");
    QImage pixels(4, 3, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    ASSERT_TRUE(pixels.save(file));

    auto image = add<model::Image>(main->shapes, "image");
    {
        // An image without a bitmap can only load one.
        NodeMenu menu(image, adapter.get(), nullptr);
        // Checked for null first, because the lines below dereference these entries.
        ASSERT_TRUE(entry(menu, "Embed") && entry(menu, "Open with External Application") &&
                    entry(menu, "From File..."));
        EXPECT_FALSE(entry(menu, "Embed")->isEnabled());
        EXPECT_FALSE(entry(menu, "Open with External Application")->isEnabled());
        EXPECT_TRUE(entry(menu, "From File...")->isEnabled());
        EXPECT_TRUE(entry(menu, "Trace Bitmap..."));
    }

    model::Bitmap* bitmap = document.assets()->add_image_file(file, false);
    ASSERT_TRUE(bitmap);
    image->image.set(bitmap);
    // Drops whatever loading the file may have pushed, so the count after embedding starts from
    // zero.
    document.undo_stack().clear();

    UrlCatcher catcher;
    // Catches file addresses inside the test; without a handler, openUrl would start a real
    // application on the machine.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    EXPECT_TRUE(trigger(image, "Open with External Application"));
    EXPECT_TRUE(trigger(bitmap, "Open with External Application"));
    // The entry on the image and the one on its bitmap lead to the same file.
    EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)}));

    // An address of any other kind is not handed to the desktop.
    QDesktopServices::setUrlHandler("x-run", &catcher, "open");
    // With the file name cleared, to_url() falls back to this address. The x-run handler is
    // registered so that an address wrongly passed on would show up as a third caught one.
    bitmap->url.set("x-run:anything");
    bitmap->filename.set({});
    ASSERT_EQ(bitmap->to_url().scheme(), "x-run");
    EXPECT_TRUE(trigger(bitmap, "Open with External Application"));
    EXPECT_EQ(catcher.urls.size(), 2);
    // The handlers point at catcher, a local object, so they are removed before it goes out of
    // scope.
    QDesktopServices::unsetUrlHandler("x-run");
    QDesktopServices::unsetUrlHandler("file");
    // Turns the bitmap back into a linked file, so that there is something to embed. The snapshot
    // is taken after this and does not include the x-run address.
    bitmap->url.set({});
    bitmap->filename.set(file);
    ASSERT_FALSE(bitmap->embedded());

    QByteArray before = test::snapshot(&document);
    EXPECT_TRUE(trigger(bitmap, "Embed"));
    EXPECT_TRUE(bitmap->embedded());
    EXPECT_EQ(document.undo_stack().count(), 1);
    EXPECT_FALSE(trigger(bitmap, "Embed")) << "an embedded bitmap offers no embedding";
    document.undo_stack().undo();
    EXPECT_EQ(test::snapshot(&document), before);
}

/// Answers the file dialogs opened while it lives with path, or cancels them for none.
class FileAnswer : public test::ModalAnswer<QFileDialog>
{
public:
    // The path is captured by value, because the lambda runs later, when a dialog opens.
    explicit FileAnswer(const QString& path)
        : ModalAnswer([path](QFileDialog* dialog) {
              if ( path.isEmpty() )
              {
                  dialog->reject();
                  return;
              }
              // Typed as a user types it: the dialog takes a full path from its name field
              // without waiting on its folder listing.
              if ( auto name = dialog->findChild<QLineEdit*>("fileNameEdit") )
                  name->setText(path);
              // QFileDialog makes accept() protected, so it is called by name through the
              // meta-object.
              QMetaObject::invokeMethod(dialog, "accept");
          })
    {}
};

TEST_F(WindowNodeMenu, FromFileLoadsAnotherImage)
{
    QTemporaryDir dir;
    QString first = dir.filePath("first.png");
    QString second = dir.filePath("second.png");
    QImage pixels(4, 3, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    ASSERT_TRUE(pixels.save(first));
    // The second file measures 6x5 instead of 4x3, so the size alone tells which one the bitmap
    // has loaded. By default scaled() does not keep the aspect ratio, so the result is exactly
    // 6x5.
    ASSERT_TRUE(pixels.scaled(6, 5).save(second));

    auto image = add<model::Image>(main->shapes, "image");
    QByteArray before = test::snapshot(&document);

    {
        // The answer must be alive while trigger() runs, because the dialog opens and closes
        // inside that call. The block then ends it before the next answer is set up.
        FileAnswer cancel({});
        ASSERT_TRUE(trigger(image, "From File..."));
    }
    EXPECT_EQ(document.undo_stack().count(), 0) << "cancelled: nothing pushed";

    // An image without a bitmap gets a new linked bitmap asset.
    {
        FileAnswer choose(first);
        ASSERT_TRUE(trigger(image, "From File..."));
    }
    ASSERT_TRUE(image->image.get());
    EXPECT_EQ(image->image.get()->filename.get(), first);
    EXPECT_EQ(test::undo_titles(&document), QStringList{"Update Image"});

    // A bitmap forgets its embedded data and loads the new file.
    model::Bitmap* bitmap = image->image.get();
    // Embedded directly and not through the menu, so that loading the second file has data to
    // discard.
    bitmap->embed(true);
    ASSERT_TRUE(bitmap->embedded());
    {
        FileAnswer choose(second);
        ASSERT_TRUE(trigger(bitmap, "From File..."));
    }
    EXPECT_FALSE(bitmap->embedded());
    EXPECT_EQ(bitmap->filename.get(), second);
    EXPECT_EQ(bitmap->size(), QSize(6, 5));
    EXPECT_EQ(test::undo_titles(&document).back(), "Update Image");

    // The snapshot dates from when the image had no bitmap, so undoing must take away both the
    // link and the new asset.
    while ( document.undo_stack().canUndo() )
        document.undo_stack().undo();
    EXPECT_EQ(test::snapshot(&document), before);
}

TEST_F(WindowNodeMenu, GroupEntries)
{
    auto layer = add<model::Layer>(main->shapes, "layer");
    main->animation->first_frame.set(0);
    main->animation->last_frame.set(120);
    layer->animation->first_frame.set(10);
    layer->animation->last_frame.set(20);
    layer->auto_orient.set(true);

    {
        NodeMenu menu(layer, adapter.get(), nullptr);
        QAction* orient = entry(menu, "Auto Orient");
        ASSERT_TRUE(orient);
        EXPECT_TRUE(orient->isCheckable() && orient->isChecked());
        // setChecked() emits toggled but not triggered, so this passes only if the entry reacts to
        // the toggle.
        orient->setChecked(false);
    }
    EXPECT_FALSE(layer->auto_orient.get());
    EXPECT_EQ(document.undo_stack().count(), 1);

    // The layer's range goes from 10..20 to the 0..120 of the composition around it.
    ASSERT_TRUE(trigger(layer, "Span All Frames"));
    EXPECT_EQ(layer->animation->first_frame.get(), 0);
    EXPECT_EQ(layer->animation->last_frame.get(), 120);
    EXPECT_EQ(test::undo_titles(&document).back(), "Span All Frames");

    ASSERT_TRUE(trigger(layer, "Convert to Mask"));
    EXPECT_NE(layer->mask->mask.get(), model::MaskSettings::NoMask);
    ASSERT_TRUE(trigger(layer, "Remove Mask"));
    EXPECT_EQ(layer->mask->mask.get(), model::MaskSettings::NoMask);
    // One step each for the orientation, the span, the mask and its removal.
    EXPECT_EQ(document.undo_stack().count(), 4);
}

TEST_F(WindowNodeMenu, CompositionMenuHoldsTheWindowsNewLayerMenu)
{
    NodeMenu menu(main, adapter.get(), nullptr);
    bool found = false;
    // Compares pointers, so the entry must hold the window's very own menu and not a copy with
    // equal entries. Entries without a submenu give null and do not match.
    for ( QAction* action : menu.actions() )
        found = found || action->menu() == window->create_layer_menu();
    EXPECT_TRUE(found);
    EXPECT_EQ(adapter->selection_manager(), window);
}

} // namespace

#include "window_node_menu_test.moc"
