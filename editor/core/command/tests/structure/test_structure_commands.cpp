#include <gtest/gtest.h>

#include <QUndoStack>

#include "editor/core/command/structure_commands.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/rect.hpp"

using namespace kelvane;
using namespace kelvane::model;
using command::ReorderCommand;

namespace {

class StructureCommandTest : public ::testing::Test
{
protected:
    template <class T = Rect>
    T* add(ShapeListProperty& list, const QString& name)
    {
        auto element = std::make_unique<T>(&document);
        element->name.set(name);
        return static_cast<T*>(list.insert(std::move(element)));
    }

    static QString names(const ShapeListProperty& list)
    {
        QStringList out;
        for ( int i = 0; i < list.size(); i++ )
            out << list[i]->name.get();
        return out.join(' ');
    }

    void push(QUndoCommand* command) { stack.push(command); }

    Document document;
    Composition comp{&document};
    QUndoStack stack;
};

TEST_F(StructureCommandTest, ReorderTable)
{
    struct Row
    {
        int shape;
        int position;
        bool acts;
        const char* after;
    };
    const Row rows[] = {
        {0, ReorderCommand::MoveTop, true, "b c a"},
        {0, ReorderCommand::MoveUp, true, "b a c"},
        {2, ReorderCommand::MoveBottom, true, "c a b"},
        {2, ReorderCommand::MoveDown, true, "a c b"},
        {0, 2, true, "b c a"},
        {2, ReorderCommand::MoveUp, false, "a b c"},
        {0, ReorderCommand::MoveDown, false, "a b c"},
        {1, 7, false, "a b c"},
        {1, -9, false, "a b c"},
    };
    ShapeElement* shapes[] = {add(comp.shapes, "a"), add(comp.shapes, "b"), add(comp.shapes, "c")};
    for ( const Row& row : rows )
    {
        SCOPED_TRACE(testing::Message() << row.shape << " " << row.position);
        int position = row.position;
        EXPECT_EQ(ReorderCommand::resolve_position(shapes[row.shape], position),
                  row.acts && row.position > -5);
        auto* cmd = new ReorderCommand(shapes[row.shape], row.position);
        EXPECT_EQ(cmd->has_action(), row.acts);
        EXPECT_EQ(cmd->text(), "Move " + shapes[row.shape]->name.get());
        push(cmd);
        EXPECT_EQ(names(comp.shapes), row.after);
        stack.undo();
        EXPECT_EQ(names(comp.shapes), "a b c");
    }
}

TEST_F(StructureCommandTest, CollectShapesFindsTheCommonList)
{
    Group* outer = add<Group>(comp.shapes, "outer");
    Rect* top = add(comp.shapes, "top");
    Rect* p = add(outer->shapes, "p");
    Rect* q = add(outer->shapes, "q");
    Composition other(&document);
    Rect* elsewhere = add(other.shapes, "elsewhere");

    auto data = command::GroupShapes::collect_shapes({p, q});
    EXPECT_EQ(data.parent, &outer->shapes);
    data = command::GroupShapes::collect_shapes({p, top});
    EXPECT_EQ(data.parent, &comp.shapes);
    EXPECT_EQ(data.shapes.size(), 2u);
    EXPECT_EQ(command::GroupShapes::collect_shapes({p, elsewhere}).parent, nullptr);
    EXPECT_EQ(command::GroupShapes::collect_shapes({top, &comp}).parent, nullptr);
    EXPECT_EQ(command::GroupShapes::collect_shapes({}).parent, nullptr);
}

TEST_F(StructureCommandTest, GroupKeepsSelectionOrderAndRedoRestoresTheSameGroup)
{
    Rect* a = add(comp.shapes, "a");
    add(comp.shapes, "b");
    Rect* c = add(comp.shapes, "c");

    auto* cmd = new command::GroupShapes(command::GroupShapes::collect_shapes({c, a}));
    Group* group = cmd->created();
    ASSERT_TRUE(group);
    push(cmd);
    EXPECT_EQ(cmd->text(), "Group Shapes");
    ASSERT_EQ(comp.shapes.size(), 2);
    EXPECT_EQ(comp.shapes[1], group);
    EXPECT_EQ(names(group->shapes), "c a");
    const QUuid uuid = group->uuid.get();
    const QString name = group->name.get();
    EXPECT_FALSE(name.isEmpty());

    stack.undo();
    EXPECT_EQ(names(comp.shapes), "a b c");
    stack.redo();
    ASSERT_EQ(comp.shapes.size(), 2);
    EXPECT_EQ(comp.shapes[1], group);
    EXPECT_EQ(group->uuid.get(), uuid);
    EXPECT_EQ(group->name.get(), name);
    EXPECT_EQ(names(group->shapes), "c a");

    // Data naming no list does nothing.
    command::GroupShapes empty({});
    EXPECT_EQ(empty.created(), nullptr);
}

TEST_F(StructureCommandTest, UngroupTakesTheGroupsPlace)
{
    add(comp.shapes, "x");
    Group* g = add<Group>(comp.shapes, "g");
    add(comp.shapes, "y");
    add(g->shapes, "p");
    add(g->shapes, "q");

    push(new command::UngroupShapes(g));
    EXPECT_EQ(names(comp.shapes), "x p q y");
    stack.undo();
    EXPECT_EQ(names(comp.shapes), "x g y");
    EXPECT_EQ(names(g->shapes), "p q");
    stack.redo();
    EXPECT_EQ(names(comp.shapes), "x p q y");
}

TEST_F(StructureCommandTest, DuplicateLandsAboveWithNewIdentity)
{
    add(comp.shapes, "a");
    add(comp.shapes, "b");
    Rect* c = add(comp.shapes, "c");
    add(comp.shapes, "d");
    c->size.set(QSizeF(12, 34));

    auto cmd = command::duplicate_shape(c);
    ShapeElement* copy = cmd->object_pointer();
    push(cmd.release());
    ASSERT_EQ(comp.shapes.size(), 5);
    EXPECT_EQ(comp.shapes[3], copy);
    EXPECT_NE(copy->uuid.get(), c->uuid.get());
    EXPECT_NE(copy->name.get(), c->name.get());
    EXPECT_EQ(static_cast<Rect*>(copy)->size.get(), QSizeF(12, 34));
    EXPECT_TRUE(stack.text(0).startsWith("Duplicate "));
    stack.undo();
    EXPECT_EQ(names(comp.shapes), "a b c d");
}

} // namespace
