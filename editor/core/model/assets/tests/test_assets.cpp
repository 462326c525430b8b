/*
 * Checks the assets root of a document and its lists from C++: structure, signals, positions,
 * undo, font embedding and cloning. Each test builds its own Document, creates assets through the
 * root's add functions and then compares the lists with the undo stack or with recorded signals.
 * The positions expected late in a test depend on the exact order of the creations, removals and
 * undos before them.
 */
#include <gtest/gtest.h>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/factory.hpp"
#include "test_support.hpp"

using namespace kelvane::model;

TEST(Assets, RootHoldsSixListsInOrder)
{
    Document document;
    Assets* assets = document.assets();
    ASSERT_EQ(assets->docnode_child_count(), 6);
    // The order here is the child index of each list, and the names below are matched to it by
    // position.
    const std::vector<DocumentNode*> lists = {assets->colors(),          assets->images(),
                                              assets->gradient_colors(), assets->gradients(),
                                              assets->compositions(),    assets->fonts()};
    const char* names[] = {"Swatch",    "Images",       "Gradient Colors",
                           "Gradients", "Compositions", "Fonts"};
    for ( int i = 0; i < 6; i++ )
    {
        EXPECT_EQ(assets->docnode_child(i), lists[i]);
        EXPECT_EQ(assets->docnode_child_index(lists[i]), i);
        EXPECT_EQ(lists[i]->docnode_parent(), assets);
        EXPECT_EQ(lists[i]->type_name_human(), names[i]);
    }
    // Indexes just outside 0 to 5 give null, so a caller may probe past either end.
    EXPECT_EQ(assets->docnode_child(6), nullptr);
    EXPECT_EQ(assets->docnode_child(-1), nullptr);
    EXPECT_EQ(assets->docnode_parent(), nullptr);
    EXPECT_NE(assets->network_downloader(), nullptr);

    std::vector<QString> property_names;
    for ( BaseProperty* prop : assets->properties() )
        property_names.push_back(prop->name());
    // The node's own uuid and name come ahead of the lists, which follow in the same order as the
    // children.
    EXPECT_EQ(property_names,
              (std::vector<QString>{"uuid", "name", "colors", "images", "gradient_colors",
                                    "gradients", "compositions", "fonts"}));

    // Created for the document but put in no list, so neither the root nor the colour list finds
    // it.
    NamedColor stray(&document);
    EXPECT_EQ(assets->docnode_child_index(&stray), -1);
    EXPECT_EQ(assets->colors()->docnode_child_index(&stray), -1);

    for ( QString name : {"Assets", "NamedColorList", "BitmapList", "GradientColorsList",
                          "GradientList", "CompositionList", "FontList", "NamedColor", "Bitmap",
                          "GradientColors", "Gradient", "EmbeddedFont"} )
    {
        // The factory takes the bare class name, while the meta-object reports it with its
        // namespace.
        std::unique_ptr<Object> built(Factory::instance().build(name, &document));
        ASSERT_NE(built, nullptr) << name.toStdString();
        EXPECT_EQ(QString(built->metaObject()->className()), "kelvane::model::" + name);
    }
}

TEST(Assets, ColoursSignalAddRemoveAndChangeAtTheirCurrentPosition)
{
    Document document;
    NamedColorList* colors = document.assets()->colors();
    // Records signal and position in order of arrival, so that the comparisons below check the
    // sequence as well as the numbers.
    std::vector<std::pair<QString, int>> events;
    QObject::connect(colors, &NamedColorList::color_added, [&](int p, NamedColor*) {
        events.push_back({"added", p});
    });
    QObject::connect(colors, &NamedColorList::color_removed, [&](int p, NamedColor*) {
        events.push_back({"removed", p});
    });
    QObject::connect(colors, &NamedColorList::color_changed, [&](int p, NamedColor*) {
        events.push_back({"changed", p});
    });

    NamedColor* red = document.assets()->add_color(Qt::red);
    NamedColor* blue = document.assets()->add_color(Qt::blue, "Sky");
    EXPECT_EQ(red->name.get(), "");
    EXPECT_EQ(red->color.get(), QColor(Qt::red));
    // The name itself stays empty; just the command text puts "Unnamed" in its place.
    EXPECT_EQ(document.undo_stack().text(0), "Create Unnamed Color");
    EXPECT_EQ(document.undo_stack().text(1), "Create Sky");
    EXPECT_EQ(events, (std::vector<std::pair<QString, int>>{{"added", 0}, {"added", 1}}));

    events.clear();
    ASSERT_TRUE(red->remove_if_unused(true));
    EXPECT_EQ(colors->values.size(), 1);
    // Blue was created at position 1 but moved to 0 when red left, and the signal has to report
    // the new place.
    blue->color.set(Qt::green);
    EXPECT_EQ(events, (std::vector<std::pair<QString, int>>{{"removed", 0}, {"changed", 0}}));

    events.clear();
    // Setting blue's colour directly left no command, so this undo reverts the removal of red and
    // puts it back at 0.
    document.undo();
    EXPECT_EQ(colors->values[0], red);
    // Now the creation of blue is undone. Red is in front again, so blue leaves from position 1,
    // and the redo returns it there.
    document.undo();
    EXPECT_EQ(colors->values.size(), 1);
    document.redo();
    EXPECT_EQ(events,
              (std::vector<std::pair<QString, int>>{{"added", 0}, {"removed", 1}, {"added", 1}}));
}

TEST(Assets, CreationPositionsAndUndo)
{
    Document document;
    Assets* assets = document.assets();
    Gradient* a = assets->add_gradient();
    Gradient* b = assets->add_gradient();
    Gradient* c = assets->add_gradient();
    EXPECT_EQ(a->name.get(), "Linear Gradient");
    // Without an index the new gradient goes to the end, behind a, b and c.
    Gradient* last = assets->add_gradient();
    EXPECT_EQ(assets->gradients()->values.find_index(last), 3);
    // Inserting at 0 shifts the others: first, a, b, c, last. That is why c is now found at 3.
    Gradient* first = assets->add_gradient(0);
    EXPECT_EQ(assets->gradients()->values.find_index(first), 0);
    EXPECT_EQ(assets->gradients()->values.find_index(c), 3);
    document.undo();
    EXPECT_EQ(assets->gradients()->values.find_index(first), -1);
    EXPECT_EQ(assets->gradients()->values[0], a);
    // Takes back the creation of last, which leaves a, b and c in their old order.
    document.undo();
    EXPECT_EQ(assets->gradients()->values.size(), 3);
    EXPECT_EQ(assets->gradients()->values[1], b);

    GradientColors* stops = assets->add_gradient_colors();
    EXPECT_EQ(stops->name.get(), "Gradient");
    EXPECT_EQ(assets->gradient_colors()->values.size(), 1);
}

TEST(Assets, CompositionsWithoutUndoStillNotify)
{
    Document document;
    CompositionList* compositions = document.assets()->compositions();
    std::vector<QString> events;
    QObject::connect(compositions, &DocumentNode::docnode_child_add_begin,
                     [&](int) { events.push_back("begin"); });
    QObject::connect(compositions, &DocumentNode::docnode_child_add_end,
                     [&](DocumentNode*, int) { events.push_back("end"); });
    QObject::connect(compositions, &CompositionList::precomp_added,
                     [&](Composition*, int) { events.push_back("precomp"); });

    // The add signals of the node must enclose the insertion, with precomp_added after both,
    // although no command is pushed.
    Composition* comp = document.assets()->add_comp_no_undo();
    EXPECT_EQ(compositions->values.size(), 1);
    EXPECT_EQ(comp->docnode_parent(), compositions);
    EXPECT_EQ(document.undo_stack().count(), 0);
    EXPECT_EQ(events, (std::vector<QString>{"begin", "end", "precomp"}));
    EXPECT_EQ(comp->width.get(), 512);
    EXPECT_FLOAT_EQ(comp->fps.get(), 60);
}

TEST(Assets, FontsAreEmbeddedOncePerFile)
{
    Document document;
    Assets* assets = document.assets();
    const QByteArray bytes =
        kelvane::test::read_file(kelvane::test::dejavu_dir + "DejaVuSerif-Bold.ttf");
    ASSERT_FALSE(bytes.isEmpty());

    EmbeddedFont* font = assets->add_font(bytes);
    // The same bytes return the existing entry and push no second command.
    EmbeddedFont* again = assets->add_font(bytes);
    EXPECT_EQ(font, again);
    EXPECT_EQ(document.undo_stack().count(), 1);
    EXPECT_EQ(font->object_name(), "DejaVu Serif Bold");
    EXPECT_EQ(font->property("family").toString(), "DejaVu Serif");
    EXPECT_EQ(font->property("style_name").toString(), "Bold");
    EXPECT_EQ(assets->font_by_index(font->database_index()), font);
    // An index that belongs to no embedded font gives null.
    EXPECT_EQ(assets->font_by_index(987654), nullptr);
    // A font handed over as a CustomFont is matched with its existing entry too.
    EXPECT_EQ(assets->add_font(font->custom_font), font);

    // Bytes that are no font stay in the document, without an entry.
    EmbeddedFont* broken = assets->add_font(QByteArray("garbage"));
    EXPECT_EQ(broken->database_index(), -1);
    // The name is family and style with a space between them; with neither known, just the space
    // is left.
    EXPECT_EQ(broken->object_name(), " ");
    // Data that is no font is still matched by its bytes: the same garbage gives the same entry,
    // other garbage a new one.
    EXPECT_EQ(assets->add_font(QByteArray("garbage")), broken);
    EmbeddedFont* other = assets->add_font(QByteArray("other garbage"));
    EXPECT_NE(other, broken);
    EXPECT_EQ(other->data.get(), "other garbage");
    // The real font and the two broken ones.
    EXPECT_EQ(assets->fonts()->values.size(), 3);
    ASSERT_TRUE(other->remove_if_unused(true));

    // The fonts list has no users to wait for.
    EXPECT_FALSE(broken->remove_if_unused(false));
    EXPECT_TRUE(broken->remove_if_unused(true));
    EXPECT_EQ(assets->fonts()->values.size(), 1);
    EXPECT_EQ(assets->fonts()->values[0], font);
}

TEST(EmbeddedFont, DataChangesReinstallAndUndoBringsThePreviousFontBack)
{
    Document document;
    const QByteArray sans =
        kelvane::test::read_file(kelvane::test::dejavu_dir + "DejaVuSans-Oblique.ttf");
    const QByteArray mono =
        kelvane::test::read_file(kelvane::test::dejavu_dir + "DejaVuSansMono-Bold.ttf");
    // Its creation is the first command; set_data() below adds the one that the undo reverts.
    EmbeddedFont* font = document.assets()->add_font(sans);
    ASSERT_EQ(font->style_name(), "Oblique");

    // The displayed name comes from the font data, so a name set by hand has no effect on it.
    font->name.set("ignored");
    EXPECT_EQ(font->object_name(), "DejaVu Sans Oblique");

    font->set_data(mono);
    EXPECT_EQ(font->family(), "DejaVu Sans Mono");
    // Kept now, because after the undo the font reports the index of the sans data again.
    const int mono_index = font->database_index();
    document.undo();
    EXPECT_EQ(font->family(), "DejaVu Sans");
    EXPECT_EQ(font->style_name(), "Oblique");
    // Nothing holds the mono font any more.
    EXPECT_FALSE(CustomFont(mono_index).is_valid());

    // Not in the document's font list, yet setting its data installs the font. Equal bytes share
    // one database index, for the twin as for the clone below.
    EmbeddedFont twin(&document);
    twin.data.set(sans);
    EXPECT_EQ(twin.database_index(), font->database_index());
    auto clone = font->clone_covariant();
    EXPECT_EQ(clone->database_index(), font->database_index());
    EXPECT_EQ(clone->data.get(), sans);
}

TEST(Assets, ClonesCopyTheListsAndTheirElements)
{
    Document document;
    document.assets()->add_color(Qt::red, "Red");
    document.assets()->add_gradient();
    // A cloned list holds copies of its elements: other pointers with the same values.
    auto colors = document.assets()->colors()->clone_covariant();
    ASSERT_EQ(colors->values.size(), 1);
    EXPECT_NE(colors->values[0], document.assets()->colors()->values[0]);
    EXPECT_EQ(colors->values[0]->name.get(), "Red");
    EXPECT_EQ(colors->values[0]->color.get(), QColor(Qt::red));

    // Cloning the root clones its lists with their contents, so the copy shares no gradient list
    // with the document.
    auto root = document.assets()->clone_covariant();
    ASSERT_EQ(root->docnode_child_count(), 6);
    EXPECT_EQ(root->colors()->values.size(), 1);
    EXPECT_EQ(root->gradients()->values.size(), 1);
    EXPECT_NE(root->gradients(), document.assets()->gradients());
}
