/*
 * Checks the layer tree model against the document it shows: lists appear last element first,
 * edits of the document become row or data signals, and nodes that left have no index. The first
 * tests use the fixture's model; the later ones build a Scene, edit it in an UpdateBatch or
 * beneath rows not yet listed, and compare name_tree() of the model with that of one newly set on
 * the same document. Since name_tree() asks for the rows it walks, it also lists them, so its
 * place before or after an edit is part of what a test checks.
 */
#include <functional>
#include <optional>

#include <QSignalSpy>
#include <QUndoStack>

#include "model_fixture.hpp"
#include "editor/app/tests/icon_theme.hpp"
#include "editor/app/update_batch.hpp"
#include "editor/core/model/assets/asset_lists.hpp"

using namespace kelvane;
using namespace kelvane::gui::item_models;
using namespace kelvane::gui::item_models::test;

using DocumentNodeModelTest = ModelFixture;

TEST_F(DocumentNodeModelTest, ShowsChildrenLastFirstUnderTheAssetsRoot)
{
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.node(model.index(0, 0)), document.assets());
    QModelIndex comps = model.node_index(document.assets()->compositions());
    EXPECT_EQ(model.parent(comps), model.index(0, 0));
    // A node at list index i of n stands at view row n - 1 - i: Z, at index 2 of three, is row 0.
    EXPECT_EQ(names_under(comp_index()), (QStringList{"Z", "Y", "X"}));
    EXPECT_EQ(model.columnCount(), 5);
    QStringList headers;
    for ( int section = 0; section < 5; section++ )
        headers << model.headerData(section, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Color", "Name", "Visible", "Locked", "#"}));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
}

TEST_F(DocumentNodeModelTest, UserRoleIsTheUuidInEveryColumn)
{
    QModelIndex row = model.index(1, 0, comp_index());
    for ( int column = 0; column < 7; column++ )
        EXPECT_EQ(row.siblingAtColumn(column).data(Qt::UserRole).toUuid(), y->uuid.get()) << column;
}

TEST_F(DocumentNodeModelTest, InsertionsAndRemovalsAnnounceViewRows)
{
    struct Case
    {
        const char* name;
        int list_index;
        bool remove;
        int view_row;
        QStringList after;
    };
    // An insertion's view row is the old count less the list index, a removal's is the count less
    // one less the index. With three layers, inserting at list index 0 gives row 3 and removing
    // index 0 gives row 2; appending and removing the last both give row 0.
    const Case cases[] = {
        {"append", -1, false, 0, {"N", "Z", "Y", "X"}},
        {"insert first", 0, false, 3, {"Z", "Y", "X", "N"}},
        {"remove first", 0, true, 2, {"Z", "Y"}},
        {"remove last", 2, true, 0, {"Y", "X"}},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        // A document and model of its own for each case, so that the rows of one case do not shift
        // those of the next.
        model::Document doc;
        model::Composition* other = doc.assets()->add_comp_no_undo();
        for ( const char* name : {"X", "Y", "Z"} )
        {
            auto layer = std::make_unique<model::Layer>(&doc);
            layer->name.set(QString::fromLatin1(name));
            other->shapes.insert(std::move(layer));
        }
        DocumentNodeModel local;
        local.set_document(&doc);
        QAbstractItemModelTester watch(&local,
                                       QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Both signals carry the parent, the first and the last row in that order, so the checks
        // below read either one alike.
        QSignalSpy spy(&local, c.remove ? &QAbstractItemModel::rowsAboutToBeRemoved
                                        : &QAbstractItemModel::rowsAboutToBeInserted);
        // Holds the layer after it leaves the list, so that node_index() can be asked about a node
        // that still exists but has no row.
        std::unique_ptr<model::ShapeElement> removed;
        if ( c.remove )
        {
            removed = other->shapes.remove(c.list_index);
        }
        else
        {
            auto layer = std::make_unique<model::Layer>(&doc);
            layer->name.set(QStringLiteral("N"));
            other->shapes.insert(std::move(layer), c.list_index);
        }
        ASSERT_EQ(spy.count(), 1);
        QModelIndex parent = local.node_index(other);
        EXPECT_EQ(spy[0][0].value<QModelIndex>(), parent);
        EXPECT_EQ(spy[0][1].toInt(), c.view_row);
        EXPECT_EQ(spy[0][2].toInt(), c.view_row);
        QStringList names;
        for ( int row = 0; row < local.rowCount(parent); row++ )
            names << local.index(row, 1, parent).data().toString();
        EXPECT_EQ(names, c.after);
        if ( removed )
        {
            EXPECT_FALSE(local.node_index(removed.get()).isValid());
        }
    }
}

TEST_F(DocumentNodeModelTest, MovesAnnounceViewRowsAndDestinations)
{
    struct Case
    {
        int from, to, row, destination;
        QStringList after;
    };
    // The destination is the row in front of which the moved row lands, counted while it is still
    // in its old place. X from list index 0 to 2 goes from view row 2 to in front of row 0. Z from
    // 2 to 0 goes from view row 0 to the bottom, which is 3, one past the last row, and not 2.
    const Case cases[] = {
        {0, 2, 2, 0, {"X", "Z", "Y"}},
        {2, 0, 0, 3, {"Y", "X", "Z"}},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.from);
        QSignalSpy spy(&model, &QAbstractItemModel::rowsAboutToBeMoved);
        comp->shapes.move(c.from, c.to);
        ASSERT_EQ(spy.count(), 1);
        // Arguments 1 and 4 of the signal are the first source row and the destination row; 0, 2
        // and 3 are the source parent, the last source row and the destination parent.
        EXPECT_EQ(spy[0][1].toInt(), c.row);
        EXPECT_EQ(spy[0][4].toInt(), c.destination);
        EXPECT_EQ(names_under(comp_index()), c.after);
        // Puts the list back to X, Y, Z, the order from which the next case's rows are counted.
        comp->shapes.move(c.to, c.from);
        EXPECT_EQ(names_under(comp_index()), (QStringList{"Z", "Y", "X"}));
    }
}

TEST_F(DocumentNodeModelTest, RenameAndColourAreUndoableEdits)
{
    QModelIndex name = model.index(0, DocumentNodeModel::ColumnName, comp_index());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model.setData(name, QStringLiteral("Top")));
    EXPECT_EQ(z->name.get(), "Top");
    // The fixture's own insertions leave nothing on the undo stack, so the rename is command 0 and
    // the count is 1.
    EXPECT_EQ(document.undo_stack().count(), 1);
    EXPECT_EQ(document.undo_stack().text(0), "Update name");
    // More than one signal is allowed for a rename, but the last must be for the name cell.
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last()[0].value<QModelIndex>(), name);
    document.undo_stack().undo();
    EXPECT_EQ(name.data().toString(), "Z");

    QModelIndex color = name.siblingAtColumn(DocumentNodeModel::ColumnColor);
    ASSERT_TRUE(model.setData(color, QColor(Qt::red)));
    EXPECT_EQ(color.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    // QUndoStack drops undone commands when a new one is pushed. The rename was undone, so the
    // colour takes its place, and index() - 1 is the command applied last.
    EXPECT_EQ(document.undo_stack().text(document.undo_stack().index() - 1), "Update group_color");

    // setData() has to refuse what it does not edit: visibility does not change through this
    // column, and the assets root takes no colour.
    EXPECT_FALSE(model.setData(name.siblingAtColumn(DocumentNodeModel::ColumnVisible), true));
    QModelIndex assets_color = model.index(0, DocumentNodeModel::ColumnColor);
    EXPECT_FALSE(model.setData(assets_color, QColor(Qt::red)));
}

TEST_F(DocumentNodeModelTest, VisibilityChangesOnlyItsIcon)
{
    TestIconTheme theme({{"view-visible", 16}, {"view-hidden", 16}});
    QModelIndex row = model.node_index(z);
    EXPECT_EQ(row.siblingAtColumn(2).data(Qt::DecorationRole).value<QIcon>().name(),
              "view-visible");
    // The spy comes after the first reading and just before the change, so the count of one
    // belongs to the change alone.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    z->visible.set(false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(),
              row.siblingAtColumn(DocumentNodeModel::ColumnVisible));
    // The role list names the decoration and nothing else, so a view need not fetch the cell's
    // other data again.
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::DecorationRole});
    EXPECT_EQ(row.siblingAtColumn(2).data(Qt::DecorationRole).value<QIcon>().name(), "view-hidden");
}

// The icons the rows show, their own kind's beside the name and the visibility's, come from the
// icon theme in use, as it changes while the program runs.
TEST_F(DocumentNodeModelTest, IconsFollowTheIconTheme)
{
    const std::pair<int, QString> cells[] = {
        {DocumentNodeModel::ColumnVisible, "view-visible"},
        {DocumentNodeModel::ColumnName, "folder"},
    };
    for ( const auto& [column, icon] : cells )
    {
        SCOPED_TRACE(icon.toStdString());
        const QModelIndex cell = model.node_index(z).siblingAtColumn(column);
        // Asks the model again at each call; an icon held here would hide whether the model
        // follows the theme.
        auto shown = [&] { return cell.data(Qt::DecorationRole).value<QIcon>(); };
        {
            TestIconTheme theme({{icon, 16}});
            EXPECT_FALSE(shown().isNull());
            EXPECT_EQ(shown().name(), icon);
        }
        // This theme has neither of the icons in cells, so an icon still shown would be one kept
        // from the theme before.
        TestIconTheme other({{"view-hidden", 16}});
        EXPECT_TRUE(shown().isNull());
    }
}

// Each change of a node refreshes its own cell and no other; a group colour is shown by the
// rows that inherit it too.
TEST_F(DocumentNodeModelTest, ChangesRefreshTheirCellsOnly)
{
    auto group = add_named<model::Group>(z->shapes, "G");
    using Cell = std::pair<model::DocumentNode*, int>;
    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::vector<Cell> cells;
    };
    // The cases run in turn on one model and their changes stay, so each must alter a property
    // that those before it left alone. G sits inside Z and has no colour of its own, hence two
    // cells for the group colour.
    const Case cases[] = {
        {"visibility", [&] { z->visible.set(false); }, {{z, DocumentNodeModel::ColumnVisible}}},
        {"lock", [&] { z->locked.set(true); }, {{z, DocumentNodeModel::ColumnLocked}}},
        {"name", [&] { z->name.set(QStringLiteral("W")); }, {{z, DocumentNodeModel::ColumnName}}},
        {"group colour",
         [&] { z->group_color.set(QColor(Qt::red)); },
         {{z, DocumentNodeModel::ColumnColor}, {group, DocumentNodeModel::ColumnColor}}},
    };
    // Asking for the row count lists G beneath Z before the cases run, so that G has a row to
    // refresh when Z's colour changes.
    ASSERT_EQ(model.rowCount(model.node_index(z)), 1);
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        c.change();
        std::vector<Cell> cells;
        for ( const auto& signal : changed )
        {
            const QModelIndex cell = signal[0].value<QModelIndex>();
            // The signal's two corners are the same cell, so no neighbouring column is refreshed
            // along with it.
            EXPECT_EQ(signal[1].value<QModelIndex>(), cell);
            cells.push_back({model.node(cell), cell.column()});
        }
        // Compares order as well as content: the node whose colour was set comes before the child
        // that inherits it.
        EXPECT_EQ(cells, c.cells);
    }
}

TEST_F(DocumentNodeModelTest, LockedLayersStayEditableButNotDraggable)
{
    auto group = add_named<model::Group>(z->shapes, "G");
    z->locked.set(true);
    // G is not locked itself; its flags must follow from the lock of Z, which holds it.
    for ( model::VisualNode* node : std::initializer_list<model::VisualNode*>{z, group} )
    {
        Qt::ItemFlags flags = model.flags(model.node_index(node));
        EXPECT_FALSE(flags & Qt::ItemIsDragEnabled);
        EXPECT_FALSE(flags & Qt::ItemIsDropEnabled);
        // Renaming stays possible under a lock, but in the name column only; the drag and drop
        // flags above are read from column 0.
        EXPECT_TRUE(model.flags(model.node_index(node).siblingAtColumn(1)) & Qt::ItemIsEditable);
    }
    Qt::ItemFlags open = model.flags(model.node_index(y));
    EXPECT_TRUE(open & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(open & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(model.flags(model.node_index(y).siblingAtColumn(2)) & Qt::ItemIsEditable);
}

TEST_F(DocumentNodeModelTest, NoDocumentShowsNothing)
{
    model.clear_document();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.index(0, 0).isValid());
    // The invalid index stands for the empty area of a view, which must offer nothing, not even a
    // place to drop.
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemFlags{});
    EXPECT_FALSE(model.node_index(z).isValid());
}

TEST_F(DocumentNodeModelTest, StaleIndexesStandForNoNode)
{
    QPersistentModelIndex kept = model.node_index(x);
    // Qt updates the persistent index when the row goes, whereas raw keeps the row and internal
    // data it was made with. The model has to find out for itself that raw no longer stands for a
    // node.
    QModelIndex raw = model.node_index(x);
    document.undo_stack().clear();
    std::unique_ptr<model::ShapeElement> removed = comp->shapes.remove(0);
    EXPECT_FALSE(kept.isValid());
    EXPECT_EQ(model.node(raw), nullptr);
    // Up to here the layer was alive and merely out of the list. Now it is destroyed, and the
    // calls below must answer for raw without reading it.
    removed.reset();
    EXPECT_FALSE(model.data(raw).isValid());
    EXPECT_FALSE(model.setData(raw, QStringLiteral("gone")));
    EXPECT_FALSE(model.parent(raw).isValid());
}

// A row that goes keeps nothing of the model's but its node's connections: the node's changes
// meanwhile reach no row, and once back each change reaches its row once.
TEST_F(DocumentNodeModelTest, ARowThatWentAndCameBackHearsItsNodeOnce)
{
    add_named<model::Layer>(z->shapes, "Inner");
    // The names are not needed; the call lists Inner, so that Z leaves with child rows already
    // known to the model.
    names_under(model.node_index(z));
    std::unique_ptr<model::ShapeElement> taken = comp->shapes.remove(2);
    ASSERT_EQ(taken.get(), z);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // While Z is away its name changes, a second child is added and Inner, at index 0, is taken
    // out, which leaves only "Added away" for its return.
    z->name.set(QStringLiteral("Away"));
    add_named<model::Layer>(z->shapes, "Added away");
    std::unique_ptr<model::ShapeElement> inner = z->shapes.remove(0);
    // Counts cannot be negative, so a sum of zero means that none of the three signals came.
    EXPECT_EQ(changed.count() + inserted.count() + removed.count(), 0);
    EXPECT_FALSE(model.node_index(z).isValid());

    comp->shapes.insert(std::move(taken));
    // Z comes back as one insertion; the child it brings is not announced separately.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(names_under(comp_index()), QStringList({"Away", "Y", "X"}));
    EXPECT_EQ(names_under(model.node_index(z)), QStringList({"Added away"}));
    changed.clear();
    z->name.set(QStringLiteral("Back"));
    // A second connection left over from Z's first stay would make this two.
    EXPECT_EQ(changed.count(), 1);
    add_named<model::Layer>(z->shapes, "Added back");
    // One for the return of Z and one for this child, as the insertion spy was not cleared.
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(names_under(model.node_index(z)), QStringList({"Added back", "Added away"}));
}

namespace {

// Turns a model into lines of names, top row first, for comparing two models as string lists. Each
// level adds two spaces to the lines of the level below, so a grandchild of a top row gets four.
QStringList name_tree(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    QStringList lines;
    for ( int row = 0; row < model.rowCount(parent); row++ )
    {
        QModelIndex index = model.index(row, DocumentNodeModel::ColumnName, parent);
        lines << index.data().toString();
        // Names are read from the name column, but children hang from column 0, so the walk goes
        // on from there.
        for ( const QString& line : name_tree(model, index.siblingAtColumn(0)) )
            lines << "  " + line;
    }
    return lines;
}

// Layers X, Y, Z in a composition; G in Z holds R and S.
struct Scene
{
    model::Document document;
    model::Composition* comp = document.assets()->add_comp_no_undo();
    // Borrowed pointers by name. take() leaves its entry here, so a step must not look up a name
    // again once it has destroyed that element.
    std::map<QString, model::ShapeElement*> named;
    Scene()
    {
        add(comp->shapes, "X");
        add(comp->shapes, "Y");
        add(comp->shapes, "Z");
        // Needs Z to be in the map already, and the two lines after it need G, because list()
        // finds its parent by name.
        add(list("Z"), "G", -1, true);
        add(list("G"), "R");
        add(list("G"), "S");
    }
    model::ShapeElement* add(model::ObjectListProperty<model::ShapeElement>& into, const char* name,
                             int at = -1, bool group = false)
    {
        std::unique_ptr<model::ShapeElement> element;
        if ( group )
            element = std::make_unique<model::Group>(&document);
        else
            element = std::make_unique<model::Layer>(&document);
        element->name.set(QString::fromLatin1(name));
        model::ShapeElement* raw = element.get();
        into.insert(std::move(element), at);
        named[QString::fromLatin1(name)] = raw;
        return raw;
    }
    // The child list of a named element. The name must have been added: operator[] makes a null
    // entry for an unknown one. Whatever is not a Layer is taken to be a Group, which holds
    // because add() makes no other kind.
    model::ObjectListProperty<model::ShapeElement>& list(const char* name)
    {
        auto* node = named[QString::fromLatin1(name)];
        if ( auto layer = qobject_cast<model::Layer*>(node) )
            return layer->shapes;
        return static_cast<model::Group*>(node)->shapes;
    }
    // Takes an element out of its parent's list and hands it to the caller; a null parent stands
    // for the composition's own list.
    std::unique_ptr<model::ShapeElement> take(const char* parent, const char* name)
    {
        auto& from = parent ? list(parent) : comp->shapes;
        return from.remove(from.find_index(named[QString::fromLatin1(name)]));
    }
};
} // namespace

TEST(DocumentNodeModelBatch, MixedChangesInABatchEndAsTheDocumentStands)
{
    using Kept = std::vector<std::unique_ptr<model::ShapeElement>>;
    struct Case
    {
        const char* name;
        std::function<void(Scene&, Kept&)> step;
    };
    // Each step makes later changes depend on rows that are still waiting for the batch to end. In
    // the second case Y goes into G between R and S, so it is a removal and an arrival of the same
    // node, and it must end up in one place only.
    const Case cases[] = {
        {"a row and then its parent leave",
         [](Scene& s, Kept& kept) {
             kept.push_back(s.take("G", "R"));
             kept.push_back(s.take("Z", "G"));
         }},
        {"a row leaves and comes back elsewhere",
         [](Scene& s, Kept&) { s.list("G").insert(s.take(nullptr, "Y"), 1); }},
        {"rows arrive, then another leaves",
         [](Scene& s, Kept& kept) {
             s.add(s.comp->shapes, "N", 1);
             s.add(s.list("G"), "M", 0);
             kept.push_back(s.take(nullptr, "X"));
         }},
        {"a waiting row is destroyed",
         [](Scene& s, Kept& kept) {
             // X is destroyed before the batch ends, so the model must finish its removal without
             // reading the node; Y, taken next, stays alive in kept.
             s.take(nullptr, "X").reset();
             kept.push_back(s.take(nullptr, "Y"));
         }},
        {"a row moves while others wait",
         [](Scene& s, Kept& kept) {
             kept.push_back(s.take("G", "R"));
             // The composition's list turns from X, Y, Z into Y, X, Z while the removal of R is
             // still waiting, and P then takes R's old index.
             s.comp->shapes.move(0, 1);
             s.add(s.list("G"), "P", 0);
         }},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        DocumentNodeModel batched;
        batched.set_document(&scene.document);
        QAbstractItemModelTester watch(&batched,
                                       QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Declared outside the batch's block so that the removed elements are still alive when the
        // batch ends and when node_index() is asked about them.
        Kept kept;
        {
            app::UpdateBatch batch;
            c.step(scene, kept);
        }
        // A new model has seen none of the changes and reads the document as it stands, which
        // makes it the measure for the batched one.
        DocumentNodeModel fresh;
        fresh.set_document(&scene.document);
        EXPECT_EQ(name_tree(batched), name_tree(fresh));
        for ( const auto& gone : kept )
            EXPECT_FALSE(batched.node_index(gone.get()).isValid());
    }
}

// Rows that come back in a batch (an undone deletion puts them back from the bottom of a list
// up) are announced one insertion per run of neighbours, in whatever order each run came, and
// the model ends as one made afresh shows the document.
TEST(DocumentNodeModelBatch, RowsBroughtInABatchComeInOneInsertionPerRunOfNeighbours)
{
    using Kept = std::vector<std::unique_ptr<model::ShapeElement>>;
    struct Case
    {
        const char* name;
        std::function<void(Scene&, Kept&)> step;
        int insertions;
    };
    // Returns the bytes by value; the temporary lives until the end of the add() call that uses
    // its constData().
    auto named = [](char stem, int i) { return QByteArray(1, stem) + QByteArray::number(i); };
    const Case cases[] = {
        {"a deletion undone",
         [&](Scene& s, Kept&) {
             // Indices 3 to 102 follow X, Y and Z, so the hundred rows are neighbours and make one
             // insertion.
             for ( int i = 3; i < 103; i++ )
                 s.add(s.comp->shapes, named('N', i).constData(), i);
         },
         1},
        {"each in front of the one before",
         [&](Scene& s, Kept&) {
             // Each new layer pushes the earlier ones back, which ends as X, N99 down to N0, Y, Z:
             // still a single run, though it grew from the other end.
             for ( int i = 0; i < 100; i++ )
                 s.add(s.comp->shapes, named('N', i).constData(), 1);
         },
         1},
        {"two lists by turns",
         [&](Scene& s, Kept&) {
             // The N layers end up as neighbours, and so do the M layers, yet six insertions are
             // expected: each change of list closes the run, so three turns over two lists give
             // six runs of one row.
             for ( int i = 0; i < 3; i++ )
             {
                 s.add(s.comp->shapes, named('N', i).constData(), 0);
                 s.add(s.list("G"), named('M', i).constData(), i);
             }
         },
         6},
        {"a row leaves after others came",
         [&](Scene& s, Kept& kept) {
             // N and O form the first run at the end of the list. X then leaves, and P arrives at
             // the front, away from them, as the second run: P, Y, Z, N, O.
             s.add(s.comp->shapes, "N", 3);
             s.add(s.comp->shapes, "O", 4);
             kept.push_back(s.take(nullptr, "X"));
             s.add(s.comp->shapes, "P", 0);
         },
         2},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        DocumentNodeModel batched;
        batched.set_document(&scene.document);
        // Every row listed, as views that showed them all have them.
        name_tree(batched);
        QAbstractItemModelTester watch(&batched,
                                       QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Made after the listing above and before the batch, so it counts the batch's insertions
        // alone.
        QSignalSpy inserted(&batched, &QAbstractItemModel::rowsAboutToBeInserted);
        Kept kept;
        {
            app::UpdateBatch batch;
            c.step(scene, kept);
        }
        EXPECT_EQ(inserted.size(), c.insertions);
        DocumentNodeModel fresh;
        fresh.set_document(&scene.document);
        EXPECT_EQ(name_tree(batched), name_tree(fresh));
    }
}

// Rows are listed as they are first asked for: changes under rows nobody has opened, and
// deep nodes asked for by their index first, must end as a model that listed everything.
TEST(DocumentNodeModelRows, RowsNobodyOpenedShowTheDocumentWhenAskedFor)
{
    using Kept = std::vector<std::unique_ptr<model::ShapeElement>>;
    struct Case
    {
        const char* name;
        std::function<void(Scene&, Kept&)> step;
        // An element that is still in the document after the step. It is the first thing asked
        // for, before any other call lists the rows that lead to it.
        const char* deep;
    };
    const Case cases[] = {
        {"a row arrives in a closed group", [](Scene& s, Kept&) { s.add(s.list("G"), "N", 0); },
         "N"},
        {"a row leaves a closed group",
         [](Scene& s, Kept& kept) { kept.push_back(s.take("G", "R")); }, "S"},
        {"rows of a closed group move", [](Scene& s, Kept&) { s.list("G").move(0, 1); }, "R"},
        {"a closed group leaves", [](Scene& s, Kept& kept) { kept.push_back(s.take("Z", "G")); },
         "Z"},
    };
    for ( bool batched : {false, true} )
    {
        for ( const Case& c : cases )
        {
            SCOPED_TRACE(std::string(c.name) + (batched ? ", in a batch" : ""));
            Scene scene;
            DocumentNodeModel lazy;
            lazy.set_document(&scene.document);
            // Only the composition's own rows have been shown.
            ASSERT_EQ(lazy.rowCount(lazy.node_index(scene.comp)), 3);
            Kept kept;
            {
                // Optional, so that one code path serves both rounds: when filled, the batch ends
                // with this block, before the checks begin.
                std::optional<app::UpdateBatch> batch;
                if ( batched )
                    batch.emplace();
                c.step(scene, kept);
            }
            model::ShapeElement* deep = scene.named[QString::fromLatin1(c.deep)];
            QModelIndex found = lazy.node_index(deep);
            ASSERT_TRUE(found.isValid());
            EXPECT_EQ(lazy.node(found), deep);
            // Parent, row and index must agree with each other. N put at index 0 of G makes N, R,
            // S, so its row among three is 2, and asking G for row 2 has to give the same index.
            EXPECT_EQ(lazy.node(lazy.parent(found)), deep->docnode_parent());
            EXPECT_EQ(lazy.index(found.row(), 0, lazy.parent(found)), found);
            DocumentNodeModel fresh;
            fresh.set_document(&scene.document);
            // Walks the whole tree, so it comes after the checks on the deep node, which need its
            // siblings unlisted.
            EXPECT_EQ(name_tree(lazy), name_tree(fresh));
            for ( const auto& gone : kept )
                EXPECT_FALSE(lazy.node_index(gone.get()).isValid());
        }
    }
}

// hasChildren answers for rows whose children are not listed yet, as rowCount does later.
TEST(DocumentNodeModelRows, ClosedRowsTellWhetherTheyHaveChildren)
{
    Scene scene;
    DocumentNodeModel lazy;
    lazy.set_document(&scene.document);
    QModelIndex comp = lazy.node_index(scene.comp);
    QModelIndex z = lazy.node_index(scene.named["Z"]);
    QModelIndex x = lazy.node_index(scene.named["X"]);
    // These come before the rowCount() calls, which would list the children and leave nothing lazy
    // to check.
    EXPECT_TRUE(lazy.hasChildren(comp));
    EXPECT_TRUE(lazy.hasChildren(z));
    EXPECT_FALSE(lazy.hasChildren(x));
    // Only column 0 carries children, though Z itself has one.
    EXPECT_FALSE(lazy.hasChildren(z.siblingAtColumn(DocumentNodeModel::ColumnName)));
    EXPECT_EQ(lazy.rowCount(z), 1);
    EXPECT_EQ(lazy.rowCount(x), 0);
    // A first child of a row whose children were never listed is announced under it.
    QSignalSpy inserted(&lazy, &QAbstractItemModel::rowsInserted);
    scene.add(scene.list("X"), "K");
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][0].value<QModelIndex>(), x);
    EXPECT_TRUE(lazy.hasChildren(x));
    // The tester walks the model when it is made and would list the closed rows, so it joins after
    // the checks on them.
    QAbstractItemModelTester tester(&lazy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // L goes between R and S, so it is row 1 of G whichever end the rows are counted from.
    scene.add(scene.list("G"), "L", 1);
    EXPECT_EQ(lazy.node(lazy.index(1, 0, lazy.node_index(scene.named["G"]))), scene.named["L"]);
}

// A row whose children were never listed has no rows under it in any view, but the views show
// whether it has any: they hear when it gains its first child or loses its last.
TEST(DocumentNodeModelRows, UnlistedRowsTellWhenTheyGainOrLoseChildren)
{
    Scene scene;
    DocumentNodeModel lazy;
    lazy.set_document(&scene.document);
    ASSERT_EQ(lazy.rowCount(lazy.node_index(scene.comp)), 3);
    const QModelIndex x = lazy.node_index(scene.named["X"]);
    const QModelIndex z = lazy.node_index(scene.named["Z"]);
    QSignalSpy changed(&lazy, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&lazy, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&lazy, &QAbstractItemModel::rowsRemoved);
    // Accepts any of the three signals, since the first argument names the row in each: as the
    // changed cell itself, or as the parent of the rows that come or go.
    auto told = [&](const QModelIndex& row) {
        for ( const QSignalSpy* spy : {&changed, &inserted, &removed} )
            for ( const QList<QVariant>& signal : *spy )
                if ( signal[0].value<QModelIndex>() == row )
                    return true;
        return false;
    };

    scene.add(scene.list("X"), "K");
    EXPECT_TRUE(told(x));
    EXPECT_TRUE(lazy.hasChildren(x));
    // G is the only child of Z, so taking it leaves Z without any.
    std::unique_ptr<model::ShapeElement> gone = scene.take("Z", "G");
    EXPECT_TRUE(told(z));
    EXPECT_FALSE(lazy.hasChildren(z));
    // Asked last, because counting the rows would list them, and both edits have to happen while
    // they are unlisted.
    EXPECT_EQ(lazy.rowCount(x), 1);
    EXPECT_EQ(lazy.rowCount(z), 0);
}
