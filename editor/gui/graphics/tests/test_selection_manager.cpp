/*
 * Checks how a selection manager edits a document's shape tree: where new shapes go, and what
 * deleting, cutting, pasting and adding layers do to the lists, the current node, the selection
 * and the undo stack. The fixture builds a small tree without adding undo commands, so a test can
 * count the commands its own actions push. Pasting is tested through the clipboard and with source
 * documents handed over directly, which shows what is adopted, reused or renamed. The batch tests
 * at the end delete many shapes at once and count notifications, so that a large deletion stays
 * one renumbering for each list and step.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "support/model_builders.hpp"
#include "support/test_selection_manager.hpp"

using namespace kelvane;
using gui::graphics::test::TestSelectionManager;

using kelvane::gui::graphics::test::add_named;

namespace {

// Gives the names in list order, so that one comparison checks both which shapes are in a list and
// how they are arranged.
QStringList names(const model::ObjectListProperty<model::ShapeElement>& list)
{
    QStringList out;
    for ( model::ShapeElement* element : list )
        out << element->name.get();
    return out;
}

/// Layer L holding rectangle A and group G (holding rectangle B), then rectangle C, at top level.
class SelectionManagerTest : public testing::Test
{
protected:
    SelectionManagerTest()
    {
        doc = manager.document();
        comp = manager.composition;
        // The size matters to the pre-composition test, which expects the centre of 200 by 100,
        // the point (100, 50).
        comp->width.set(200);
        comp->height.set(100);
        layer = add_named<model::Layer>(doc, comp->shapes, "L");
        a = add_named<model::Rect>(doc, layer->shapes, "A");
        group = add_named<model::Group>(doc, layer->shapes, "G");
        b = add_named<model::Rect>(doc, group->shapes, "B");
        c = add_named<model::Rect>(doc, comp->shapes, "C");
    }

    TestSelectionManager manager;
    // These pointers own nothing: the shapes belong to the document's tree, and the undo commands
    // keep removed ones for restoring.
    model::Document* doc = nullptr;
    model::Composition* comp = nullptr;
    model::Layer* layer = nullptr;
    model::Rect* a = nullptr;
    model::Group* group = nullptr;
    model::Rect* b = nullptr;
    model::Rect* c = nullptr;
};

TEST_F(SelectionManagerTest, ContainerFollowsTheCurrentNode)
{
    // With no current node set, the composition's own list receives new shapes and there is no
    // current shape.
    EXPECT_EQ(manager.current_shape_container(), &comp->shapes);
    EXPECT_EQ(manager.current_shape(), nullptr);

    struct Case
    {
        model::VisualNode* current;
        model::ObjectListProperty<model::ShapeElement>* expected;
    };
    // The nodes cover every level of the tree. The rule differs between the two kinds of
    // container: a layer is entered, while a plain group is treated like a shape and gives the
    // list it lies in.
    const Case cases[] = {
        {layer, &layer->shapes}, // a layer takes new shapes inside
        {group, &layer->shapes}, // a plain group puts them beside itself
        {b, &group->shapes},     // a shape puts them beside itself
        {c, &comp->shapes},      {comp, &comp->shapes},
    };
    for ( const Case& item : cases )
    {
        manager.set_current_document_node(item.current);
        EXPECT_EQ(manager.current_shape_container(), item.expected)
            << item.current->name.get().toStdString();
    }
    manager.set_current_document_node(b);
    EXPECT_EQ(manager.current_shape(), b);
}

TEST_F(SelectionManagerTest, DeleteSkipsLockedShapesAndMovesTheCurrentNodeUp)
{
    a->locked.set(true);
    manager.set_current_document_node(b);
    // The selection mixes a locked shape, a group with a child and a shape from another list. The
    // locked A is passed over without stopping the others, and B goes along with its group
    // although it was not selected.
    manager.set_selection({a, group, c});
    manager.delete_selected();

    EXPECT_EQ(names(layer->shapes), QStringList{"A"});
    EXPECT_EQ(names(comp->shapes), QStringList{"L"});
    // The deleted group held the current node: its visual parent is current now.
    EXPECT_EQ(manager.current_document_node(), layer);
    // Both removals form a single command, so one undo brings back G and C in their old places.
    ASSERT_EQ(doc->undo_stack().count(), 1);
    EXPECT_EQ(doc->undo_stack().text(0), "Delete");

    doc->undo();
    EXPECT_EQ(names(layer->shapes), (QStringList{"A", "G"}));
    EXPECT_EQ(names(comp->shapes), (QStringList{"L", "C"}));
}

TEST_F(SelectionManagerTest, DeletingTheCurrentNodeMakesItsParentCurrent)
{
    manager.set_current_document_node(b);
    // Here the current node itself is removed and its parent G survives, so the step up ends at G.
    manager.delete_shapes_impl("Remove", {b});
    EXPECT_TRUE(group->shapes.empty());
    EXPECT_EQ(manager.current_document_node(), group);

    // An empty list of shapes pushes no command: the count stays at the one from the deletion
    // above.
    manager.delete_shapes_impl("Remove", {});
    EXPECT_EQ(doc->undo_stack().count(), 1);
}

TEST_F(SelectionManagerTest, NewLayerGoesAfterTheCurrentShapeWithItsName)
{
    manager.set_current_document_node(a);
    manager.layer_new_impl(std::make_unique<model::Layer>(doc));
    ASSERT_EQ(layer->shapes.size(), 3);
    // A was current, so the new layer goes right behind it at index 1 and G moves to index 2.
    model::ShapeElement* added = layer->shapes[1];
    // The layer was handed over without a name and received one on insertion, which also appears
    // in the command's text.
    EXPECT_FALSE(added->name.get().isEmpty());
    EXPECT_EQ(manager.current_document_node(), added);
    EXPECT_EQ(doc->undo_stack().text(doc->undo_stack().count() - 1), "Create " + added->name.get());

    // Without a current node the group goes to the end of the composition's list. It came with a
    // name, and that name is left alone.
    manager.set_current_document_node(nullptr);
    auto named = std::make_unique<model::Group>(doc);
    named->name.set("Kept");
    manager.layer_new_impl(std::move(named));
    EXPECT_EQ(names(comp->shapes), (QStringList{"L", "C", "Kept"}));
}

TEST_F(SelectionManagerTest, PreCompLayerShowsTheCompositionCentredOnTheCurrentOne)
{
    auto other = doc->assets()->add_comp_no_undo();
    other->name.set("Other");
    other->width.set(40);
    other->height.set(30);

    model::PreCompLayer* pre = manager.layer_new_comp(other);
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->composition.get(), other);
    // The layer takes its size from the composition it shows, 40 by 30, whereas position and
    // anchor point come from the receiving one: half of 200 by 100 is (100, 50) for both.
    EXPECT_EQ(pre->size.get(), QSizeF(40, 30));
    EXPECT_EQ(pre->transform->position.get(), QPointF(100, 50));
    EXPECT_EQ(pre->transform->anchor_point.get(), QPointF(100, 50));
    EXPECT_EQ(comp->shapes[comp->shapes.size() - 1], pre);
}

TEST_F(SelectionManagerTest, CutUndoRestoresAndPasteAddsFreshCopiesEachTime)
{
    manager.set_selection({group, c});
    manager.cut();
    EXPECT_EQ(names(layer->shapes), QStringList{"A"});
    EXPECT_EQ(doc->undo_stack().text(doc->undo_stack().count() - 1), "Cut");
    // Undoing the cut restores the shapes but leaves the clipboard filled, so the pastes below
    // work while the originals are back in the document.
    doc->undo();
    EXPECT_EQ(names(layer->shapes), (QStringList{"A", "G"}));
    EXPECT_EQ(names(comp->shapes), (QStringList{"L", "C"}));
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData());

    const int comps_before = doc->assets()->compositions()->values.size();
    // The current node decides where the paste goes. Both shapes land in L, although C was cut
    // from the top level.
    manager.set_current_document_node(layer);
    manager.paste();
    manager.paste();

    // Inside the current layer, twice, with new uuids and unused names; no empty
    // composition is left behind by either paste.
    ASSERT_EQ(layer->shapes.size(), 6);
    EXPECT_EQ(doc->assets()->compositions()->values.size(), comps_before);
    EXPECT_NE(layer->shapes[2]->uuid.get(), group->uuid.get());
    EXPECT_NE(layer->shapes[4]->uuid.get(), layer->shapes[2]->uuid.get());
    EXPECT_NE(layer->shapes[2]->name.get(), "G");
    // The selection is replaced by the newest copies, starting at index 4, and does not grow with
    // each paste.
    EXPECT_EQ(manager.selection().size(), 2u);
    EXPECT_EQ(manager.selection()[0], layer->shapes[4]);
    EXPECT_EQ(doc->undo_stack().text(doc->undo_stack().count() - 1), "Paste");

    // Each paste is one command, so two undos remove all four copies.
    doc->undo();
    doc->undo();
    EXPECT_EQ(names(layer->shapes), (QStringList{"A", "G"}));
}

TEST_F(SelectionManagerTest, EmptySelectionAndForeignClipboardDoNothing)
{
    auto foreign = new QMimeData();
    foreign->setText("nothing to paste");
    // The clipboard takes ownership of the data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(foreign);
    // Copying an empty selection must leave the clipboard as it is. If it wrote an empty document
    // there, the foreign text checked at the end would be gone.
    EXPECT_TRUE(manager.copy().empty());
    manager.cut();
    manager.paste();
    EXPECT_EQ(doc->undo_stack().count(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text(), "nothing to paste");
}

/// A pasted document: a colour asset, its receiving composition with one rectangle and,
/// when asked, a second composition.
std::unique_ptr<model::Document> pasted_document(bool two_compositions, QUuid color_uuid)
{
    auto source = std::make_unique<model::Document>();
    // Link fetching is switched off before the pending asset is added below, so building the
    // document starts no download.
    source->set_fetches_links(false);
    model::Composition* main = source->assets()->add_comp_no_undo();
    main->name.set("Pasted");
    main->width.set(20);
    main->height.set(10);
    add_named<model::Rect>(source.get(), main->shapes, "R");
    if ( two_compositions )
        source->assets()->add_comp_no_undo()->name.set("Second");
    auto color = std::make_unique<model::NamedColor>(source.get());
    // The caller chooses the uuid, so two documents built separately can carry what counts as the
    // same colour.
    color->uuid.set(color_uuid);
    source->assets()->colors()->values.insert(std::move(color));
    source->add_pending_asset("font.css", QUrl("https://127.0.0.1:9/font.css"));
    return source;
}

TEST_F(SelectionManagerTest, PasteAdoptsAssetsOnceAndPendingAssetsWithoutFetching)
{
    const QUuid color_uuid = QUuid::createUuid();
    // Both rounds use new source documents with the same colour uuid. The colour is recognised the
    // second time and stays single, while the pending asset is added by each paste and ends up
    // there twice.
    for ( int round = 0; round < 2; round++ )
    {
        auto source = pasted_document(false, color_uuid);
        manager.paste_document(source.get(), "Paste", false);
    }
    EXPECT_EQ(doc->assets()->colors()->values.size(), 1);
    // A single pasted composition is not kept as one: its rectangle goes straight into the current
    // composition, so the two top-level shapes become 2 + 1 + 1 = 4.
    EXPECT_EQ(comp->shapes.size(), 4);
    EXPECT_EQ(doc->assets()->compositions()->values.size(), 1);
    ASSERT_EQ(doc->pending_assets().size(), 2u);
    EXPECT_FALSE(doc->pending_assets()[0].loaded);
    EXPECT_EQ(doc->pending_assets()[0].url, QUrl("https://127.0.0.1:9/font.css"));
}

TEST_F(SelectionManagerTest, SeveralCompositionsPasteAsOnePreCompLayer)
{
    const QUuid color_uuid = QUuid::createUuid();
    auto source = pasted_document(true, color_uuid);
    manager.paste_document(source.get(), "Paste", false);

    auto comps = doc->assets()->compositions();
    // The document's own composition stays at index 0 and the two pasted ones follow in their
    // source order. The new layer shows the first of them, which is the receiving one.
    ASSERT_EQ(comps->values.size(), 3);
    EXPECT_EQ(comps->values[1]->name.get(), "Pasted");
    EXPECT_EQ(comps->values[2]->name.get(), "Second");
    ASSERT_EQ(manager.selection().size(), 1u);
    auto pre = qobject_cast<model::PreCompLayer*>(manager.selection()[0]);
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->composition.get(), comps->values[1]);
    EXPECT_EQ(pre->owner(), &comp->shapes);
    // Compositions and layer came in under one command, so a single undo takes all of them out
    // again.
    ASSERT_EQ(doc->undo_stack().count(), 1);
    doc->undo();
    EXPECT_EQ(comps->values.size(), 1);
    EXPECT_EQ(comp->shapes.size(), 2);
    doc->redo();

    // The same data again finds its compositions here: one more layer, showing the same one.
    auto again = pasted_document(true, color_uuid);
    // Index 0 of the new source takes the uuid of entry 1 here, and index 1 that of entry 2,
    // skipping the document's own composition. These matching uuids are what lets the paste find
    // both again and keep the count at three.
    for ( int i = 0; i < 2; i++ )
        again->assets()->compositions()->values[i]->uuid.set(comps->values[i + 1]->uuid.get());
    manager.paste_document(again.get(), "Paste", false);
    EXPECT_EQ(comps->values.size(), 3);
    auto second = qobject_cast<model::PreCompLayer*>(manager.selection()[0]);
    ASSERT_TRUE(second);
    EXPECT_NE(second, pre);
    EXPECT_EQ(second->composition.get(), comps->values[1]);
    // The layer must refer to this document's composition and not to the source's, so it has to
    // hold the same one after the source is destroyed.
    again.reset();
    EXPECT_EQ(second->composition.get(), comps->values[1]);
}

} // namespace

// Deleting most of a long list, as a rubber band over all but the last rows does: the shapes
// that stay are renumbered and their siblings told once per step, not once per removed shape,
// and undo and redo give back exactly the old and the new order.
TEST(SelectionManagerBatchTest, DeletingManySiblingsRenumbersTheRestOncePerStep)
{
    TestSelectionManager manager;
    model::Document* doc = manager.document();
    auto& list = manager.composition->shapes;
    std::vector<model::VisualNode*> selected;
    for ( int i = 0; i < 40; i++ )
    {
        // The temporary byte array lives until the end of this statement, long enough for the call
        // to use the pointer into it.
        auto rect = add_named<model::Rect>(doc, list, QByteArray::number(i).constData());
        // The first and the last two stay.
        if ( i > 0 && i < 38 )
            selected.push_back(rect);
    }
    const QStringList before = names(list);
    model::ShapeElement* first = list[0];
    model::ShapeElement* last = list[39];
    int renumbered = 0;
    int told = 0;
    // The two watched shapes show different things. The last one moves from index 39 to 2 and must
    // be told its new position once, not 37 times; the first never changes index, so it is watched
    // for the notice about its siblings.
    QObject::connect(last, &model::ShapeElement::position_updated, [&] { renumbered++; });
    QObject::connect(first, &model::ShapeElement::siblings_changed, [&] { told++; });
    auto positions_match = [&list] {
        for ( int i = 0; i < list.size(); i++ )
            if ( list[i]->position() != i || list[i]->owner() != &list )
                return false;
        return true;
    };

    manager.delete_shapes_impl("Delete", selected);
    EXPECT_EQ(names(list), (QStringList{"0", "38", "39"}));
    EXPECT_TRUE(positions_match());
    EXPECT_EQ(renumbered, 1);
    EXPECT_EQ(told, 1);
    ASSERT_EQ(doc->undo_stack().count(), 1);
    EXPECT_EQ(doc->undo_stack().text(0), "Delete");

    doc->undo();
    EXPECT_EQ(names(list), before);
    EXPECT_TRUE(positions_match());
    // Compares pointers, not names: undo must put back the same objects that were removed, each at
    // its old index.
    for ( int i = 1; i < 38; i++ )
        EXPECT_EQ(list[i], selected[i - 1]);
    EXPECT_EQ(renumbered, 2);
    EXPECT_EQ(told, 2);

    doc->redo();
    EXPECT_EQ(names(list), (QStringList{"0", "38", "39"}));
    EXPECT_TRUE(positions_match());
    EXPECT_EQ(renumbered, 3);
    EXPECT_EQ(told, 3);
}

// Shapes of two lists, one nested in the other, deleted in one step with the group that holds
// the nested list: each list is renumbered once per step, undo gives both lists back in their
// old order with every owner and place, redo takes the same shapes out again, and the current
// node leaves the removed subtree for the composition.
TEST(SelectionManagerBatchTest, DeletingFromNestedListsRestoresEachListOncePerStep)
{
    TestSelectionManager manager;
    model::Document* doc = manager.document();
    auto& outer = manager.composition->shapes;
    add_named<model::Rect>(doc, outer, "R0");
    auto group = add_named<model::Group>(doc, outer, "G");
    for ( const char* name : {"R1", "R2", "R3"} )
        add_named<model::Rect>(doc, outer, name);
    auto& inner = group->shapes;
    for ( const char* name : {"g0", "g1", "g2", "g3", "g4", "g5"} )
        add_named<model::Rect>(doc, inner, name);
    const QStringList outer_before = names(outer);
    const QStringList inner_before = names(inner);
    // The order is mixed on purpose of neither list: entries of both alternate, and the group
    // comes after one of its own children. The indices are read here, before anything is removed.
    std::vector<model::VisualNode*> selected{outer[2], inner[1], group,
                                             inner[4], outer[4], inner[2]};
    // The node made current is removed, and so is the group around it, so the search for a new
    // current node has to climb past both.
    manager.set_current_document_node(inner[2]);

    int outer_renumbered = 0;
    int inner_renumbered = 0;
    // Both watched shapes survive and change place: R2 goes from index 3 to 1 and g5 from 5 to 2.
    // Each should hear of it once per step, whatever the number of shapes removed before it.
    QObject::connect(outer[3], &model::ShapeElement::position_updated, [&] { outer_renumbered++; });
    QObject::connect(inner[5], &model::ShapeElement::position_updated, [&] { inner_renumbered++; });
    auto places_kept = [](const model::ShapeListProperty& list) {
        for ( int i = 0; i < list.size(); i++ )
            if ( list[i]->position() != i || list[i]->owner() != &list )
                return false;
        return true;
    };
    auto expect_removed = [&](int step) {
        EXPECT_EQ(names(outer), (QStringList{"R0", "R2"}));
        // The nested list is still readable while its group is out of the document, because the
        // undo command keeps the group alive. Its own three removals are carried out as well, not
        // skipped because the group goes.
        EXPECT_EQ(names(inner), (QStringList{"g0", "g3", "g5"}));
        EXPECT_TRUE(places_kept(outer));
        EXPECT_TRUE(places_kept(inner));
        EXPECT_EQ(outer_renumbered, step);
        EXPECT_EQ(inner_renumbered, step);
    };

    manager.delete_shapes_impl("Delete", selected);
    expect_removed(1);
    EXPECT_EQ(manager.current_document_node(), manager.composition);
    ASSERT_EQ(doc->undo_stack().count(), 1);

    doc->undo();
    EXPECT_EQ(names(outer), outer_before);
    EXPECT_EQ(names(inner), inner_before);
    EXPECT_TRUE(places_kept(outer));
    EXPECT_TRUE(places_kept(inner));
    EXPECT_EQ(outer[1], group);
    EXPECT_EQ(outer_renumbered, 2);
    EXPECT_EQ(inner_renumbered, 2);

    doc->redo();
    // The counters run on through the steps: one for the deletion, two after the undo, three after
    // the redo.
    expect_removed(3);
}
