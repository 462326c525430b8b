/*
 * Tests moving nodes by drag and drop at the level of the model's mime data, without a view. A
 * drag carries node ids as plain bytes; the model looks them up in its document and moves the
 * nodes it finds with commands on the undo stack. One group of tests covers what a drag contains,
 * another the drops that must be refused or change nothing, and the rest where moved nodes land
 * and how they are undone. Expected orders depend on rows being shown from the end of a shape list
 * to its start.
 */
#include <QDataStream>
#include <QMimeData>
#include <QUndoStack>

#include "model_fixture.hpp"

using namespace kelvane;
using namespace kelvane::gui::item_models;
using namespace kelvane::gui::item_models::test;

namespace {

const QString node_type = QString::fromLatin1(node_uuid_mime_type);

std::unique_ptr<QMimeData> drag_of(std::initializer_list<QUuid> uuids)
{
    // QDataStream writes a QUuid as its 16 bytes in RFC 4122 order, with no count or separator, so
    // the body is simply the ids one after another.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for ( const QUuid& uuid : uuids )
        stream << uuid;
    auto data = std::make_unique<QMimeData>();
    data->setData(node_type, bytes);
    return data;
}

} // namespace

class NodeDragDropTest : public ModelFixture
{
protected:
    // Gives the names in list order, the reverse of the row order from the top.
    QStringList list_names(model::ObjectListProperty<model::ShapeElement>& list) const
    {
        QStringList names;
        for ( int i = 0; i < list.size(); i++ )
            names << list[i]->name.get();
        return names;
    }
};

TEST_F(NodeDragDropTest, DragDataHoldsEachNodeOnceInIndexOrder)
{
    QModelIndex zrow = model.node_index(z);
    // A selected row delivers one index for each column; all of them must come down to a single id
    // of 16 bytes.
    QModelIndexList all_columns;
    for ( int column = 0; column < model.columnCount(); column++ )
        all_columns << zrow.siblingAtColumn(column);
    std::unique_ptr<QMimeData> one(model.mimeData(all_columns));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->formats(), QStringList{node_type});
    QByteArray body = one->data(node_type);
    ASSERT_EQ(body.size(), 16);
    EXPECT_EQ(QUuid::fromRfc4122(body), zrow.data(Qt::UserRole).toUuid());

    // X appears twice and is written once. The order is that of the indexes passed in, X before Z,
    // although Z is the higher row.
    std::unique_ptr<QMimeData> two(
        model.mimeData({model.node_index(x), zrow, model.node_index(x)}));
    QByteArray both = two->data(node_type);
    ASSERT_EQ(both.size(), 32);
    EXPECT_EQ(QUuid::fromRfc4122(both.left(16)), x->uuid.get());
    EXPECT_EQ(QUuid::fromRfc4122(both.mid(16)), z->uuid.get());

    model.clear_document();
    EXPECT_EQ(model.mimeData({}), nullptr);
}

TEST_F(NodeDragDropTest, RefusedDropsLeaveTheDocumentAlone)
{
    auto rect = add_named<model::Rect>(y->shapes, "R");
    auto locked_group = add_named<model::Group>(z->shapes, "G");
    auto inner = add_named<model::Layer>(locked_group->shapes, "I");
    // Only the group is locked, not the layer inside it, so refusing a drop on that layer depends
    // on checking its ancestors.
    locked_group->locked.set(true);
    document.undo_stack().clear();

    struct Case
    {
        const char* name;
        Qt::DropAction action;
        bool format;
        model::DocumentNode* target;
    };
    const Case cases[] = {
        {"copy action", Qt::CopyAction, true, y},
        {"no node format", Qt::MoveAction, false, y},
        {"shape without shapes", Qt::MoveAction, true, rect},
        {"inside a locked group", Qt::MoveAction, true, inner},
        {"no target", Qt::MoveAction, true, nullptr},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        auto data = drag_of({x->uuid.get()});
        if ( !c.format )
        {
            data = std::make_unique<QMimeData>();
            data->setText(QStringLiteral("X"));
        }
        QModelIndex parent = model.node_index(c.target);
        // The check, the drop and the cleaned position must agree on a refusal. The last one takes
        // the parent before the row and column, unlike the other two.
        EXPECT_FALSE(model.canDropMimeData(data.get(), c.action, -1, 0, parent));
        EXPECT_FALSE(model.dropMimeData(data.get(), c.action, -1, 0, parent));
        EXPECT_EQ(model.cleaned_drop_position(data.get(), c.action, parent, -1, 0).node, nullptr);
    }
    EXPECT_EQ(document.undo_stack().count(), 0);
    EXPECT_EQ(list_names(comp->shapes), (QStringList{"X", "Y", "Z"}));

    auto data = drag_of({x->uuid.get()});
    EXPECT_FALSE(model.canDropMimeData(nullptr, Qt::MoveAction, -1, 0, comp_index()));
    model.clear_document();
    EXPECT_FALSE(model.canDropMimeData(data.get(), Qt::MoveAction, -1, 0, QModelIndex()));
}

TEST_F(NodeDragDropTest, DropsOfNothingMovablePushNothing)
{
    model::Document other;
    model::Composition* foreign = other.assets()->add_comp_no_undo();
    auto stranger = std::make_unique<model::Layer>(&other);
    // The id has to be read now, because the next line hands the layer over to the other document.
    QUuid stranger_id = stranger->uuid.get();
    foreign->shapes.insert(std::move(stranger));
    document.undo_stack().clear();

    // An empty body, a node of another document, nodes that are not shapes, an unknown id and the
    // target itself. The check before a drop accepts them all, since format and target are fine;
    // only the drop finds that there is nothing to move.
    const std::initializer_list<QUuid> bodies[] = {
        {},
        {stranger_id},
        {comp->uuid.get(), document.assets()->uuid.get()},
        {QUuid::createUuid()},
        {y->uuid.get()}, // onto itself
    };
    for ( const auto& body : bodies )
    {
        auto data = drag_of(body);
        EXPECT_TRUE(model.canDropMimeData(data.get(), Qt::MoveAction, -1, 0, model.node_index(y)));
        EXPECT_FALSE(model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, model.node_index(y)));
    }
    EXPECT_EQ(document.undo_stack().count(), 0);
}

TEST_F(NodeDragDropTest, DropPositionsCountFromTheTop)
{
    struct Case
    {
        const char* name;
        int row;
        QStringList after;
    };
    // A row counts from the top, so with three shapes it becomes list position 3 - row: row 1
    // gives 2, between B and C, and row 3 gives 0. Both -1 and a row past the end add to the end
    // of the list, which is the top row.
    const Case cases[] = {
        {"onto the node", -1, {"A", "B", "C", "M"}},
        {"between rows 0 and 1", 1, {"A", "B", "M", "C"}},
        {"past the end", 9, {"A", "B", "C", "M"}},
        {"at the bottom", 3, {"M", "A", "B", "C"}},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        // Each case gets a new target, removed again at the end together with the moved layer, so
        // no case sees the result of another.
        auto target = add_named<model::Layer>(comp->shapes, "T");
        for ( const char* name : {"A", "B", "C"} )
            add_named<model::Layer>(target->shapes, name);
        auto moved = add_named<model::Layer>(x->shapes, "M");
        auto data = drag_of({moved->uuid.get()});
        ASSERT_TRUE(
            model.dropMimeData(data.get(), Qt::MoveAction, c.row, 0, model.node_index(target)));
        EXPECT_EQ(list_names(target->shapes), c.after);
        comp->shapes.remove(comp->shapes.find_index(target));
    }
}

TEST_F(NodeDragDropTest, TwoElementsMoveAsOneUndoStep)
{
    auto a = add_named<model::Layer>(x->shapes, "A");
    auto b = add_named<model::Layer>(x->shapes, "B");
    document.undo_stack().clear();
    auto data = drag_of({a->uuid.get(), b->uuid.get()});
    ASSERT_TRUE(model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, model.node_index(z)));

    ASSERT_EQ(document.undo_stack().count(), 1);
    const QUndoCommand* step = document.undo_stack().command(0);
    EXPECT_EQ(step->text(), "Move Layers");
    ASSERT_EQ(step->childCount(), 2);
    EXPECT_EQ(step->child(0)->text(), "Move Object");
    // The list order turns round so that the rows, read from the top, keep the order of the drag:
    // A, then B.
    EXPECT_EQ(list_names(z->shapes), (QStringList{"B", "A"}));
    EXPECT_EQ(names_under(model.node_index(z)), (QStringList{"A", "B"}));

    document.undo_stack().undo();
    EXPECT_EQ(list_names(x->shapes), (QStringList{"A", "B"}));
    EXPECT_EQ(z->shapes.size(), 0);
    document.undo_stack().redo();
    EXPECT_EQ(list_names(z->shapes), (QStringList{"B", "A"}));
}

TEST_F(NodeDragDropTest, AnElementIsNeverDroppedIntoItsOwnSubtree)
{
    auto inner = add_named<model::Group>(y->shapes, "G");
    document.undo_stack().clear();
    auto data = drag_of({y->uuid.get()});
    // G lies inside Y, so this move would put Y within itself and cut both off from the
    // composition.
    EXPECT_FALSE(model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, model.node_index(inner)));
    EXPECT_EQ(document.undo_stack().count(), 0);
    EXPECT_EQ(list_names(comp->shapes), (QStringList{"X", "Y", "Z"}));
}
