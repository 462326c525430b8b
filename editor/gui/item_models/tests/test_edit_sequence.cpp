// One scripted run of structural edits, undone and redone, with the model tester watching
// the layer tree and every proxy over it.
#include <QMimeData>
#include <QUndoStack>

#include "model_fixture.hpp"
#include "editor/app/update_batch.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/shapes/shape.hpp"
#include "editor/gui/item_models/asset_proxy_model.hpp"
#include "editor/gui/item_models/comp_filter_model.hpp"
#include "editor/gui/item_models/node_type_proxy_model.hpp"

using namespace kelvane;
using namespace kelvane::gui::item_models;
using namespace kelvane::gui::item_models::test;

namespace {

using Shapes = model::ObjectListProperty<model::ShapeElement>;

// Describes a tree by the uuids of its rows, two spaces deeper per level, so that two texts match
// only when the same nodes stand in the same places. A rename does not show here.
QStringList tree_text(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    QStringList lines;
    for ( int row = 0; row < model.rowCount(parent); row++ )
    {
        QModelIndex index = model.index(row, 0, parent);
        lines << index.data(Qt::UserRole).toString();
        for ( const QString& line : tree_text(model, index) )
            lines << "  " + line;
    }
    return lines;
}

} // namespace

// Chooses the proxy that stands over the fixture's model for a run; with Tree there is none, and
// the fixture's own tester watches alone.
enum class Watched
{
    Tree,
    CompFilter,
    Assets,
    NodeType
};

class EditSequenceTest : public ModelFixture, public testing::WithParamInterface<Watched>
{
protected:
    // The proxy refers to the fixture's model without owning it. The caller keeps it in a local
    // variable, so it goes before the model does. A null result means that no proxy is to be
    // watched.
    std::unique_ptr<QAbstractProxyModel> make_proxy()
    {
        switch ( GetParam() )
        {
            case Watched::Tree:
                return {};
            case Watched::CompFilter:
            {
                auto filter = std::make_unique<CompFilterModel>();
                filter->setSourceModel(&model);
                filter->set_composition(comp);
                return filter;
            }
            case Watched::Assets:
            {
                auto assets = std::make_unique<AssetProxyModel>();
                assets->setSourceModel(&model);
                return assets;
            }
            case Watched::NodeType:
            {
                auto picker = std::make_unique<NodeTypeProxyModel>();
                picker->setSourceModel(&model);
                picker->allow_type(&model::Shape::staticMetaObject);
                return picker;
            }
        }
        // Reached by no listed value; it gives the function a result after the switch.
        return {};
    }
};

INSTANTIATE_TEST_SUITE_P(Models, EditSequenceTest,
                         testing::Values(Watched::Tree, Watched::CompFilter, Watched::Assets,
                                         Watched::NodeType),
                         [](const testing::TestParamInfo<Watched>& info) {
                             switch ( info.param )
                             {
                                 case Watched::Tree:
                                     return std::string("Tree");
                                 case Watched::CompFilter:
                                     return std::string("CompFilter");
                                 case Watched::Assets:
                                     return std::string("Assets");
                                 case Watched::NodeType:
                                     return std::string("NodeType");
                             }
                             return std::string("Unknown");
                         });

TEST_P(EditSequenceTest, ModelsStayConsistentThroughEditsUndoAndRedo)
{
    std::unique_ptr<QAbstractProxyModel> proxy = make_proxy();
    // Declared after the proxy so that the tester is destroyed before the model it watches.
    std::unique_ptr<QAbstractItemModelTester> watch;
    if ( proxy )
        watch = std::make_unique<QAbstractItemModelTester>(
            proxy.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Starts the stack at nothing, so that undoing every command on it leads back to this point.
    document.undo_stack().clear();
    const QStringList before = tree_text(model);

    // Pushes an insertion as an undoable command; the stack owns the command, and the element is
    // handed over with it.
    auto push_add = [&](Shapes& list, std::unique_ptr<model::ShapeElement> element, int at) {
        document.push_command(
            new command::AddObject<model::ShapeElement, Shapes>(&list, std::move(element), at));
    };
    auto group = std::make_unique<model::Group>(&document);
    model::Group* group_ptr = group.get();
    push_add(z->shapes, std::move(group), -1);
    push_add(group_ptr->shapes, std::make_unique<model::Rect>(&document), -1);
    // The composition's list becomes the new layer, X, Y, Z, and the removal of Y leaves three.
    push_add(comp->shapes, std::make_unique<model::Layer>(&document), 0);
    document.push_command(new command::RemoveObject<model::ShapeElement, Shapes>(y, &comp->shapes));

    // The dragged nodes' uuids in binary form, 16 bytes each, one after the other. X is already in
    // the composition and the group comes out of Z, so one drop moves rows within a parent and
    // across parents.
    QByteArray body = x->uuid.get().toRfc4122() + group_ptr->uuid.get().toRfc4122();
    QMimeData data;
    data.setData(QString::fromLatin1(node_uuid_mime_type), body);
    ASSERT_TRUE(model.dropMimeData(&data, Qt::MoveAction, 0, 0, model.node_index(comp)));
    z->set_name(QStringLiteral("Top"));
    group_ptr->visible.set_undoable(false, true);
    // Leaves no command behind, so undo does not take this composition away again.
    document.assets()->add_comp_no_undo();
    document.assets()->add_gradient();
    const QStringList after = tree_text(model);
    EXPECT_NE(after, before);

    int steps = document.undo_stack().count();
    for ( int i = 0; i < steps; i++ )
        document.undo_stack().undo();
    // Kept as the state to compare with later. It is not compared with before, because the
    // composition added without a command is still there.
    QStringList undone = tree_text(model);
    for ( int i = 0; i < steps; i++ )
        document.undo_stack().redo();
    EXPECT_EQ(tree_text(model), after);
    // A second pass over the same commands must end where the first did, which shows that redo
    // left the model ready to be undone again.
    for ( int i = 0; i < steps; i++ )
        document.undo_stack().undo();
    EXPECT_EQ(tree_text(model), undone);
    // Compares names, so it also shows that the rename of Z to "Top" was undone, which the uuid
    // texts cannot tell.
    EXPECT_EQ(names_under(comp_index()), (QStringList{"Z", "Y", "X"}));
    EXPECT_EQ(document.undo_stack().index(), 0);
}

TEST_P(EditSequenceTest, ScatteredRowsInABatchComeAndGoOneAnnouncementPerRun)
{
    std::unique_ptr<QAbstractProxyModel> proxy = make_proxy();
    std::unique_ptr<QAbstractItemModelTester> watch;
    if ( proxy )
        watch = std::make_unique<QAbstractItemModelTester>(
            proxy.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Layers in list order, X first and F last. With nine of them view row r is layers[8 - r], and
    // the vector stays as it is while rows go, so the row numbers in taken need no adjusting.
    std::vector<model::Layer*> layers{x, y, z};
    for ( const char* name : {"A", "B", "C", "D", "E", "F"} )
        layers.push_back(add_named<model::Layer>(comp->shapes, name));
    document.undo_stack().clear();
    const QStringList all{"F", "E", "D", "C", "B", "A", "Z", "Y", "X"};
    ASSERT_EQ(names_under(comp_index()), all);
    const QStringList proxy_before = proxy ? tree_text(*proxy) : QStringList{};

    // Each announcement's rows by name, read while the model lists them.
    QStringList runs;
    auto names_at = [&](const QModelIndex& parent, int first, int last) {
        QStringList names;
        for ( int row = first; row <= last; row++ )
            names << model.index(row, DocumentNodeModel::ColumnName, parent).data().toString();
        runs << names.join(QString());
    };
    // Rows about to go are read before they leave and new ones after they came, so in both cases
    // the model can still name them.
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, &model, names_at);
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, names_at);

    // Two runs, one of them the first rows and one the last, and a single row between.
    const std::vector<int> taken{0, 1, 4, 6, 7, 8};
    {
        app::UpdateBatch batch;
        // The macro makes the six removals one step, so that the single undo() or redo() below
        // handles them together.
        document.undo_stack().beginMacro(QStringLiteral("Delete"));
        for ( int row : taken )
            document.push_command(new command::RemoveObject<model::ShapeElement, Shapes>(
                layers[layers.size() - 1 - row], &comp->shapes));
        document.undo_stack().endMacro();
        // The rows stay listed until the batch ends.
        EXPECT_EQ(names_under(comp_index()), all);
    }
    // The order of the announcements is left open. Rows 0 and 1 are FE, row 4 is B and rows 6 to 8
    // are ZYX; D, C and A remain.
    runs.sort();
    EXPECT_EQ(runs, (QStringList{"B", "FE", "ZYX"}));
    EXPECT_EQ(names_under(comp_index()), (QStringList{"D", "C", "A"}));

    // Undo has to come first, since the rows are gone at this point; the redo then removes them
    // again.
    for ( bool undo : {true, false} )
    {
        SCOPED_TRACE(undo ? "undo" : "redo");
        runs.clear();
        {
            app::UpdateBatch batch;
            if ( undo )
                document.undo_stack().undo();
            else
                document.undo_stack().redo();
        }
        runs.sort();
        EXPECT_EQ(runs, (QStringList{"B", "FE", "ZYX"}));
        EXPECT_EQ(names_under(comp_index()), undo ? all : (QStringList{"D", "C", "A"}));
    }
    // Brings the rows back once more, this time outside a batch, so that the proxy can be compared
    // with its text from the start.
    document.undo_stack().undo();
    if ( proxy )
    {
        EXPECT_EQ(tree_text(*proxy), proxy_before);
    }
    // Asks from the node's side as well: after rows came and went, each layer must still find its
    // right row number.
    for ( int row = 0; row < int(all.size()); row++ )
        EXPECT_EQ(model.node_index(layers[layers.size() - 1 - row]).row(), row);
}
