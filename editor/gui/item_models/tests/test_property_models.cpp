// The property models over real documents: row layout, ids, the exact signals while the
// document changes, display data and undoable edits, with the model tester watching.
#include <functional>
#include <ctime>
#include <memory>
#include <optional>

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "editor/app/update_batch.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/item_models/document_node_model.hpp"
#include "editor/gui/item_models/property_model_full.hpp"
#include "editor/gui/item_models/property_model_private.hpp"
#include "editor/gui/item_models/property_model_single.hpp"

using namespace kelvane;
using namespace kelvane::gui::item_models;

namespace {

using Tester = QAbstractItemModelTester;

// Puts a new, already named element into a list and hands back a plain pointer. The list owns the
// element, so the pointer holds until the element is removed and destroyed. The default index -1
// appends, which is why shapes added as s1, s2, s3 stand in that order in the list.
template <class T>
T* add_named(model::Document& document, model::ObjectListProperty<model::ShapeElement>& list,
             const char* name, int index = -1)
{
    auto element = std::make_unique<T>(&document);
    // The name is set before the insertion, so a model that follows the document sees one
    // insertion and no rename after it. Tests that count signals rely on this.
    element->name.set(QString::fromLatin1(name));
    T* raw = element.get();
    list.insert(std::move(element), index);
    return raw;
}

// Reads the name column of the direct children in row order. A name's position in the result is
// therefore also its row under the parent, which callers use with indexOf and mid.
QStringList names_under(const QAbstractItemModel& model, const QModelIndex& parent)
{
    QStringList names;
    for ( int row = 0; row < model.rowCount(parent); row++ )
        names << model.index(row, 0, parent).data().toString();
    return names;
}

// One composition holding a layer L with three rectangles, shown by a full model. The document is
// declared before the model and the tester, so it is destroyed after both and neither outlives
// what it looks at.
class TimelineModel : public testing::Test
{
protected:
    TimelineModel()
    {
        // The composition is made without an undo step, and the shapes are inserted straight into
        // their lists. The undo stack thus starts empty, and tests can compare its count with the
        // number of edits made through the model.
        comp = document.assets()->add_comp_no_undo();
        comp->name.set(QStringLiteral("Comp"));
        layer = add_named<model::Layer>(document, comp->shapes, "L");
        s1 = add_named<model::Rect>(document, layer->shapes, "s1");
        s2 = add_named<model::Rect>(document, layer->shapes, "s2");
        s3 = add_named<model::Rect>(document, layer->shapes, "s3");
        model.set_document(&document);
        // The tester checks the model's structure now and again at its signals. In Fatal mode a
        // broken rule ends the whole test program, so tests that pass have also kept the model
        // consistent at each step.
        tester = std::make_unique<Tester>(&model, Tester::FailureReportingMode::Fatal);
    }

    // Gives the number of property rows that come before the object's child rows, read from the
    // model's own node. The object must have a row, because the node is looked up by the id in its
    // index.
    int offset(model::Object* object) const
    {
        return model.dd()->node(model.object_index(object).internalId())->list_offset;
    }

    model::Document document;
    model::Composition* comp = nullptr;
    model::Layer* layer = nullptr;
    model::Rect* s1 = nullptr;
    model::Rect* s2 = nullptr;
    model::Rect* s3 = nullptr;
    PropertyModelFull model;
    std::unique_ptr<Tester> tester;
};

TEST_F(TimelineModel, RootIsTheAssetsRowWithIdOne)
{
    ASSERT_EQ(model.rowCount(), 1);
    // Ids are numbered from 1 and the assets row is the first made. The same check after
    // clear_document and set_document below shows that the numbering starts over with a new
    // document.
    QModelIndex root = model.index_by_id(1, 0);
    EXPECT_EQ(root, model.index(0, 0));
    EXPECT_EQ(model.node(root), document.assets());

    QModelIndex layer_index = model.object_index(layer);
    ASSERT_TRUE(layer_index.isValid());
    // A parent index must be in column 0, as Qt hangs children on the first column. The row is
    // compared too, because the parent is found by going up from the child and not by walking down
    // from the root.
    QModelIndex comp_index = model.parent(layer_index);
    EXPECT_EQ(model.node(comp_index), comp);
    EXPECT_EQ(comp_index.column(), 0);
    EXPECT_EQ(comp_index.row(), model.object_index(comp).row());

    model.clear_document();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.object_index(layer).isValid());
    model.set_document(&document);
    EXPECT_EQ(model.index_by_id(1, 0), model.index(0, 0));
}

// With n property rows and the list s1, s2, s3, the shapes are at rows n + 2, n + 1 and n: the end
// of the list is at the top. Insertion, move and removal are then each checked to give one signal
// with the rows this order demands.
TEST_F(TimelineModel, ChildrenFollowThePropertyRowsLastFirst)
{
    QModelIndex layer_index = model.object_index(layer);
    int n = offset(layer);
    ASSERT_GT(n, 0);
    QStringList names = names_under(model, layer_index);
    EXPECT_EQ(names.mid(n), (QStringList{"s3", "s2", "s1"}));
    for ( int row = 0; row < n; row++ )
        EXPECT_NE(model.item(model.index(row, 0, layer_index)).property, nullptr);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Appending to the list means row n, just below the property rows, and the shapes already
    // there move down by one.
    auto s4 = add_named<model::Rect>(document, layer->shapes, "s4");
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][0].toModelIndex(), layer_index);
    EXPECT_EQ(inserted[0][1].toInt(), n);
    EXPECT_EQ(inserted[0][2].toInt(), n);
    EXPECT_EQ(model.object_index(s4).row(), n);

    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    // Moving index 0 to 3 turns s1, s2, s3, s4 into s2, s3, s4, s1, which is shown from the end as
    // s1, s4, s3, s2. Moving index 3 to 1 afterwards gives s2, s1, s3, s4, so both directions of a
    // move are covered.
    layer->shapes.move(0, 3);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(names_under(model, layer_index).mid(n), (QStringList{"s1", "s4", "s3", "s2"}));
    layer->shapes.move(3, 1);
    EXPECT_EQ(names_under(model, layer_index).mid(n), (QStringList{"s4", "s3", "s1", "s2"}));

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The shape is kept in a local owner so that it can still be changed after it has left the
    // list. It was at index 2 of four, hence row n + 4 - 1 - 2 = n + 1.
    std::unique_ptr<model::ShapeElement> taken = layer->shapes.remove(layer->shapes.find_index(s3));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), n + 1);
    EXPECT_FALSE(model.object_index(s3).isValid());
    // The removed shape is no longer followed.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    s3->name.set(QStringLiteral("gone"));
    taken.reset();
    EXPECT_EQ(changed.size(), 0);
}

// A row's number is derived from the list index and the list's size, so one change can alter the
// number of many rows. Each step here is followed by a check of every shape in the layer, in both
// models.
TEST_F(TimelineModel, RowsKeepTheirNumbersThroughInsertionsAndRemovalsAnywhere)
{
    // The layers model beside it: both read a row's number from what they keep.
    DocumentNodeModel layers;
    layers.set_document(&document);
    Tester layers_tester(&layers, Tester::FailureReportingMode::Fatal);
    std::vector<std::unique_ptr<model::ShapeElement>> taken;
    for ( int i = 0; i < 20; i++ )
        add_named<model::Rect>(document, layer->shapes, "s");

    // The offset and the count are read afresh on each call, since the steps change the list. The
    // ASSERT macros return from the function they stand in, so this lambda has to return nothing.
    auto check = [&](const char* step) {
        const int n = offset(layer);
        const int count = layer->shapes.size();
        for ( int i = 0; i < count; i++ )
        {
            // Children are shown last first, after the layer's property rows.
            ASSERT_EQ(model.object_index(layer->shapes[i]).row(), n + count - 1 - i)
                << step << " " << i;
            ASSERT_EQ(layers.node_index(layer->shapes[i]).row(), count - 1 - i) << step << " " << i;
        }
    };
    const struct
    {
        const char* step;
        int remove_at; // -1: none
        int insert_at; // where the last taken shape goes back; -1: none
    } steps[] = {
        {"take the last", -2, -1}, {"take the first", 0, -1},    {"take one inside", 7, -1},
        {"back inside", -1, 3},    {"back at the front", -1, 0}, {"back at the end", -1, -2},
    };
    for ( const auto& step : steps )
    {
        if ( step.remove_at != -1 )
        {
            // The value -2 stands for the end of the list. For a removal that is the last shape,
            // size - 1, while for an insertion below it is the place after the last shape, size.
            int at = step.remove_at == -2 ? layer->shapes.size() - 1 : step.remove_at;
            taken.push_back(layer->shapes.remove(at));
        }
        if ( step.insert_at != -1 && !taken.empty() )
        {
            int at = step.insert_at == -2 ? layer->shapes.size() : step.insert_at;
            // Shapes go back in the reverse of the order they were taken, as the vector is used as
            // a stack. The three taken are all back after the last step, so the bulk insertion
            // that follows starts with an empty vector and 23 shapes in the layer.
            layer->shapes.insert(std::move(taken.back()), at);
            taken.pop_back();
        }
        check(step.step);
    }
    // Many at the front in one go, as undoing a deletion does, then out again from the end.
    for ( int i = 0; i < 30; i++ )
        taken.push_back(std::make_unique<model::Rect>(&document));
    while ( !taken.empty() )
    {
        // Inserting at index 0 raises the list index of the shapes already there but leaves their
        // rows alone, because the new shape appears at the bottom. Taking shapes from the end does
        // the opposite: indices stay and rows move up.
        layer->shapes.insert(std::move(taken.back()), 0);
        taken.pop_back();
    }
    check("many at the front");
    while ( layer->shapes.size() > 3 )
        taken.push_back(layer->shapes.remove(layer->shapes.size() - 1));
    check("many from the end");
}

// Inside an UpdateBatch, rows of removed shapes wait and go when the batch ends, joined into runs.
// The three parts cover plain removals, a shape that returns or is destroyed before the end, and a
// listener that changes the list while the runs are going.
TEST_F(TimelineModel, RowsTakenInABatchGoInOneRemovalPerRunOfNeighbours)
{
    for ( int i = 0; i < 10; i++ )
        add_named<model::Rect>(document, layer->shapes, "s");
    const QModelIndex layer_index = model.object_index(layer);
    const int n = offset(layer);
    std::vector<std::unique_ptr<model::ShapeElement>> taken;
    // Turns the recorded signals into first and last row pairs, in the order they were sent, so
    // the order of the runs is compared as well as their extent.
    auto removals = [&](const QSignalSpy& spy) {
        std::vector<std::pair<int, int>> runs;
        for ( const auto& signal : spy )
        {
            EXPECT_EQ(signal[0].toModelIndex(), layer_index);
            runs.push_back({signal[1].toInt(), signal[2].toInt()});
        }
        return runs;
    };
    auto check_rows = [&] {
        const int count = layer->shapes.size();
        for ( int i = 0; i < count; i++ )
            ASSERT_EQ(model.object_index(layer->shapes[i]).row(), n + count - 1 - i) << i;
        ASSERT_EQ(model.rowCount(layer_index), n + count);
    };

    // Thirteen shapes, taken from the end as a deletion takes them: three runs, which go
    // bottom up so that each run's numbers hold when it goes.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Remembered before it is removed, to ask for its row both during the batch and after it. The
    // shape itself lives on in the vector of taken shapes.
    model::ShapeElement* last = layer->shapes[12];
    {
        app::UpdateBatch batch;
        // The indices go down, so each still means the original position when its turn comes. With
        // 13 shapes index i is at row n + 12 - i: 12, 11, 10 are rows n to n + 2, then 7 and 6 are
        // n + 5 and n + 6, and 1 is n + 11.
        for ( int index : {12, 11, 10, 7, 6, 1} )
            taken.push_back(layer->shapes.remove(index));
        EXPECT_EQ(removed.size(), 0);
        EXPECT_TRUE(model.object_index(last).isValid()) << "the row waits for the batch's end";
    }
    EXPECT_EQ(removals(removed),
              (std::vector<std::pair<int, int>>{{n + 11, n + 11}, {n + 5, n + 6}, {n, n + 2}}));
    EXPECT_FALSE(model.object_index(last).isValid());
    check_rows();

    // A shape put back within the batch keeps its row: the rows waiting go before it comes.
    // A shape destroyed within the batch has its row go at once.
    removed.clear();
    model::ShapeElement* first = layer->shapes[0];
    model::ShapeElement* doomed = layer->shapes[1];
    {
        // Seven shapes are left. The last and the first are not neighbours, so their waiting rows
        // go as two removals when the first is put back. The doomed shape then makes the third
        // when it is destroyed, with nothing left to remove at the batch's end.
        app::UpdateBatch batch;
        taken.push_back(layer->shapes.remove(layer->shapes.size() - 1));
        auto back = layer->shapes.remove(0);
        layer->shapes.insert(std::move(back), 0);
        EXPECT_TRUE(model.object_index(first).isValid());
        taken.push_back(layer->shapes.remove(1));
        // Destroying the shape cannot wait for the batch's end, since its row would then stand for
        // an object that no longer exists. The check on the next line is made while the batch is
        // still open.
        taken.back().reset();
        EXPECT_FALSE(model.object_index(doomed).isValid());
    }
    EXPECT_EQ(removed.size(), 3);
    EXPECT_TRUE(model.object_index(first).isValid());
    check_rows();

    // A listener adding a shape at the top while the first run goes: the run above it is
    // no longer where it was numbered, and its rows still go, they and no other.
    removed.clear();
    model::ShapeElement* top = layer->shapes[layer->shapes.size() - 1];
    model::ShapeElement* added = nullptr;
    // Only the first removal adds a shape. Without the guard, each later run would add another
    // one.
    auto reentry = QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] {
        if ( !added )
            added = add_named<model::Rect>(document, layer->shapes, "added");
    });
    {
        app::UpdateBatch batch;
        const int size = layer->shapes.size();
        // Five shapes are left, so indices 4 and 3 are rows n and n + 1 and index 1 is row n + 3.
        // The single row goes first, being lower, and the listener then appends its shape while
        // the run of two has still to go.
        for ( int index : {size - 1, size - 2, 1} )
            taken.push_back(layer->shapes.remove(index));
    }
    // The listener refers to variables of this test, which end before the fixture's model does, so
    // it must not stay connected.
    QObject::disconnect(reentry);
    EXPECT_FALSE(model.object_index(top).isValid());
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(model.object_index(added).isValid());
    check_rows();
}

// Two batches are tried: in the first, the reference that changes belongs to the shape that is
// leaving. In the second it belongs to a shape that stays while another one's row waits.
TEST_F(TimelineModel, ReferenceChangedInABatchWhileItsRowWaitsToLeave)
{
    // Undoing "add a fill and give it a named colour" clears the colour and takes the fill out
    // in one batch, in either order: the reference changes while the fill's rows, its own among
    // them, wait to leave, and the rows that stay are told of it where they stand.
    model::NamedColor* red = document.assets()->add_color(Qt::red, QStringLiteral("red"));
    model::Fill* fill = add_named<model::Fill>(document, layer->shapes, "f");
    // Index 0 puts this fill at the bottom of the layer's rows, below those that leave in the two
    // batches. Its row number changes with each of those removals.
    model::Fill* kept = add_named<model::Fill>(document, layer->shapes, "k", 0);
    ASSERT_TRUE(fill->use.set(red));
    ASSERT_TRUE(kept->use.set(red));
    const QModelIndex layer_index = model.object_index(layer);
    const int rows = model.rowCount(layer_index);
    std::vector<std::unique_ptr<model::ShapeElement>> taken;
    {
        app::UpdateBatch batch;
        // The fill is owned by the vector from here on, so its reference can still be cleared on
        // the next line although it is out of the document.
        taken.push_back(layer->shapes.remove(layer->shapes.find_index(fill)));
        ASSERT_TRUE(fill->use.set(nullptr));
    }
    EXPECT_FALSE(model.object_index(fill).isValid());
    EXPECT_FALSE(model.property_index(&fill->use).isValid());
    EXPECT_EQ(model.rowCount(layer_index), rows - 1);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    {
        app::UpdateBatch batch;
        // The row of s3 is above that of the kept fill and is waiting when the reference is
        // cleared. A signal numbered as if s3 had already gone, or sent to another row, would fail
        // the checks below.
        taken.push_back(layer->shapes.remove(layer->shapes.find_index(s3)));
        ASSERT_TRUE(kept->use.set(nullptr));
    }
    const QModelIndex use = model.property_index(&kept->use);
    ASSERT_TRUE(use.isValid());
    // Rows of the referenced colour hang below the reference's name cell, so the count is asked in
    // column 0. Clearing the reference has to take them all away.
    EXPECT_EQ(model.rowCount(use.siblingAtColumn(0)), 0);
    int told = 0;
    // Other rows may report changes too, so the signals are picked by the id of the reference's
    // row. At least one must be found, and each must agree with where the row is now.
    for ( const auto& signal : changed )
        if ( QModelIndex index = signal[0].toModelIndex(); index.internalId() == use.internalId() )
        {
            EXPECT_EQ(index.row(), use.row());
            EXPECT_EQ(index.parent(), use.parent());
            told++;
        }
    EXPECT_GT(told, 0);
    // The layer has lost two rows since the first count, those of the first fill and of s3. The
    // kept fill is still there.
    EXPECT_EQ(model.rowCount(layer_index), rows - 2);
}

TEST_F(TimelineModel, ScatteredRemovalsInABatchKeepEveryRowFoundWithoutNumberingPerRun)
{
    // Thousands of runs, and a listener asking for a row above them after each: the rows a
    // run leaves behind are found from the numbers they were given, not by numbering the
    // list again for every run. A run that goes whole is the yardstick.
    tester.reset();
    // The tester was let go above because it examines the model at the signals, and with thousands
    // of removals that work would swamp the times being compared.
    const int count = 24000;
    for ( int i = 0; i < count; i++ )
        add_named<model::Rect>(document, layer->shapes, "s");
    model::ShapeElement* watched = nullptr;
    bool found = true;
    // Runs after each removal and checks both ways: from the shape to its row, and from that row
    // back to the shape. Once a lookup fails, the flag stays false for the rest of the test.
    auto reading = QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] {
        const QModelIndex index = model.object_index(watched);
        found = found && index.isValid() &&
                model.dd()
                        ->child_at(model.dd()->node(index.parent().internalId()), index.row())
                        ->object == watched;
    });
    std::vector<std::unique_ptr<model::ShapeElement>> taken;
    // One batch takes the shapes at `step` apart from the end; the processor time its end
    // takes on this thread, which other work on a busy machine does not lengthen.
    auto thread_nanoseconds = [] {
        // The seconds are widened to 64 bits before the multiplication, so the sum in nanoseconds
        // cannot overflow a narrower type.
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    };
    // Takes the given number of shapes and times only the end of the batch. With step 1 they are
    // neighbours and go as one run; with step 2 a shape stays between each two, so there are as
    // many runs as shapes.
    auto flush_time = [&](int step, int runs) {
        // Removals start at size - 3, so this shape at size - 2 is never taken and its row is
        // above all those that go. It is chosen again on each call, because the list has shrunk.
        watched = layer->shapes[layer->shapes.size() - 2];
        qint64 start = 0;
        {
            app::UpdateBatch batch;
            for ( int i = 0, at = layer->shapes.size() - 3; i < runs; i++, at -= step )
                taken.push_back(layer->shapes.remove(at));
            // The clock starts after the removals and before the closing brace. The batch's
            // destructor, which lets the waiting rows go, is therefore what lies between the two
            // readings.
            start = thread_nanoseconds();
        }
        return thread_nanoseconds() - start;
    };
    // Both calls take 6000 shapes, so the same number of rows leaves each time: in one run here,
    // and in 6000 runs on the next line. The second starts at index 18000 and ends at 6002, well
    // inside the 18003 shapes left by the first.
    const qint64 whole = flush_time(1, count / 4);
    const qint64 scattered = flush_time(2, count / 4);
    QObject::disconnect(reading);
    EXPECT_TRUE(found);
    // 12003 shapes remain after the two batches. Each one's row is checked against its list index,
    // so speed is not gained by leaving wrong numbers behind.
    const int n = offset(layer);
    const int left = layer->shapes.size();
    ASSERT_EQ(model.rowCount(model.object_index(layer)), n + left);
    for ( int i = 0; i < left; i++ )
        ASSERT_EQ(model.object_index(layer->shapes[i]).row(), n + left - 1 - i) << i;
        // Numbering the list again once per run costs over twelve times a whole run here,
        // finding the rows from their numbers about three times; the bound sits between the
        // two with room for a machine whose other tests share its memory bandwidth (under a
        // full parallel suite it once went past six times). Sanitized builds slow the two
        // unlike each other, so the times say nothing there.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(scattered, whole * 8 + 20'000'000) << whole << " " << scattered;
#else
    // The two times are compared only in the other branch, and would otherwise be reported as
    // unused variables in sanitized builds.
    Q_UNUSED(whole);
    Q_UNUSED(scattered);
#endif
}

// Checks that rows below a removed shape are forgotten with it, not just the shape's own row. The
// opacity row is looked up first, so there is an entry that has to be dropped.
TEST_F(TimelineModel, DestroyedSubtreeIsDroppedWithItsIndexEntries)
{
    model::Fill* fill = add_named<model::Fill>(document, layer->shapes, "f");
    QModelIndex fill_index = model.object_index(fill);
    ASSERT_TRUE(model.property_index(&fill->opacity).isValid());
    ASSERT_TRUE(fill_index.isValid());

    std::unique_ptr<model::ShapeElement> owned =
        layer->shapes.remove(layer->shapes.find_index(fill));
    EXPECT_FALSE(model.property_index(&fill->opacity).isValid());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The fill is alive in its local owner and can still change. Silence here means that the model
    // no longer listens to the properties of what has left.
    fill->opacity.set(0.25f);
    EXPECT_EQ(changed.size(), 0);
}

// The inner layer is destroyed together with the rectangle it holds, and the model is then set up
// again and cleared. If the model still kept either of them, these two calls could reach a
// destroyed object.
TEST_F(TimelineModel, DeletedLayerIsForgottenBeforeTheNextReset)
{
    auto inner = add_named<model::Layer>(document, layer->shapes, "inner");
    add_named<model::Rect>(document, inner->shapes, "r");
    std::unique_ptr<model::ShapeElement> owned =
        layer->shapes.remove(layer->shapes.find_index(inner));
    owned.reset();
    model.set_document(&document);
    model.clear_document();
    EXPECT_EQ(model.rowCount(), 0);
}

// Not every property of a layer gets a row. Transform is a row with rows of its own, and position
// is found below it, not directly below the layer.
TEST_F(TimelineModel, LayerShowsTransformButNotItsRangeOrMask)
{
    QModelIndex layer_index = model.object_index(layer);
    QStringList names = names_under(model, layer_index);
    EXPECT_TRUE(names.contains("transform"));
    EXPECT_TRUE(names.contains("opacity"));
    EXPECT_FALSE(names.contains("animation"));
    EXPECT_FALSE(names.contains("mask"));
    EXPECT_FALSE(names.contains("parent"));
    EXPECT_FALSE(names.contains("visible"));
    EXPECT_FALSE(names.contains("first_frame"));

    QModelIndex transform = model.index(names.indexOf("transform"), 0, layer_index);
    EXPECT_TRUE(names_under(model, transform).contains("position"));
    EXPECT_EQ(model.property_index(&layer->transform->position).parent(), transform);
}

// A layer's own row has a value cell, and what it shows and edits is the layer's parent. With no
// parent it shows a placeholder in the disabled text colour but stays editable.
TEST_F(TimelineModel, TopLevelLayerValueIsItsParent)
{
    QModelIndex value = model.object_index(layer).siblingAtColumn(PropertyModelFull::ColumnValue);
    EXPECT_EQ(value.data().toString(), "(No Parent)");
    EXPECT_EQ(value.data(Qt::ToolTipRole).toString(), "Parent Layer");
    EXPECT_EQ(value.data(Qt::ForegroundRole).value<QBrush>().color(),
              QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text).color());
    EXPECT_TRUE(model.flags(value) & Qt::ItemIsEditable);

    auto other = add_named<model::Layer>(document, comp->shapes, "P");
    ASSERT_TRUE(model.setData(value, QVariant::fromValue(other), Qt::EditRole));
    EXPECT_EQ(layer->parent.get(), other);
    EXPECT_EQ(value.data().toString(), "P");
    // The layer P was inserted directly and left no undo step, so the one step counted is the
    // change of parent.
    EXPECT_EQ(document.undo_stack().count(), 1);
}

TEST_F(TimelineModel, HeadersAndFlags)
{
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Value");
    // The three icon columns have no header text, only a tooltip, so an empty display value is
    // what is expected here.
    for ( int section : {2, 3, 4} )
        EXPECT_FALSE(model.headerData(section, Qt::Horizontal).isValid());
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), "Group Color");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(), "Visible");
    EXPECT_EQ(model.headerData(4, Qt::Horizontal, Qt::ToolTipRole).toString(), "Locked");

    QModelIndex layer_index = model.object_index(layer);
    // A layer holds shapes and accepts drops, while a rectangle holds none and refuses them.
    EXPECT_TRUE(model.flags(layer_index) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(model.flags(layer_index) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.object_index(s1)) & Qt::ItemIsDropEnabled);
    layer->locked.set(true);
    // The lock is set on the layer alone, yet its child can no longer be dragged: a row's flags
    // also depend on what holds the node.
    EXPECT_FALSE(model.flags(model.object_index(s1)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model.flags(layer_index.siblingAtColumn(4)) & Qt::ItemIsEditable);
}

// One signal for one cell and one role is demanded. A refresh of the whole row or of all roles
// would look right on screen but would fail here.
TEST_F(TimelineModel, VisibilityRefreshesOnlyItsCell)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    layer->visible.set(false);
    ASSERT_EQ(changed.size(), 1);
    QModelIndex cell = changed[0][0].toModelIndex();
    EXPECT_EQ(cell, changed[0][1].toModelIndex());
    EXPECT_EQ(cell, model.object_index(layer).siblingAtColumn(PropertyModelFull::ColumnVisible));
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::DecorationRole});
}

// A node's name and lock refresh their own cell of its row, as visibility does, for a row
// whose rows below were never asked for as well as for an open one.
TEST_F(TimelineModel, NameAndLockRefreshOnlyTheirCell)
{
    // Pairs a change to a node with the single cell and the exact list of roles that must be
    // reported for it. A rename touches two roles, a lock one.
    struct Case
    {
        const char* name;
        std::function<void(model::VisualNode*)> change;
        int column;
        QList<int> roles;
    };
    const Case cases[] = {
        {"rename",
         [](model::VisualNode* node) { node->name.set(QStringLiteral("other")); },
         PropertyModelFull::ColumnName,
         {Qt::EditRole, Qt::DisplayRole}},
        {"lock",
         [](model::VisualNode* node) { node->locked.set(true); },
         PropertyModelFull::ColumnLocked,
         {Qt::DecorationRole}},
    };
    for ( const Case& c : cases )
    {
        for ( model::VisualNode* node :
              {static_cast<model::VisualNode*>(layer), static_cast<model::VisualNode*>(s2)} )
        {
            SCOPED_TRACE(std::string(c.name) + " " + node->name.get().toStdString());
            // Each case gets a new model, asked for nothing but the node's own row. The rows below
            // that node have therefore not been requested when the change comes.
            PropertyModelFull fresh;
            fresh.set_document(&document);
            QModelIndex row = fresh.object_index(node);
            ASSERT_TRUE(row.isValid());
            QSignalSpy changed(&fresh, &QAbstractItemModel::dataChanged);
            c.change(node);
            ASSERT_EQ(changed.size(), 1);
            EXPECT_EQ(changed[0][0].toModelIndex(), row.siblingAtColumn(c.column));
            EXPECT_EQ(changed[0][1].toModelIndex(), row.siblingAtColumn(c.column));
            EXPECT_EQ(changed[0][2].value<QList<int>>(), c.roles);
            // Undoes the lock, so that the rectangle is not tried inside a layer that is still
            // locked from the round before.
            node->locked.set(false);
        }
    }
}

// The colour cell shows a colour a node may take from an ancestor: a layer's new colour
// refreshes the cell of its row and of the rows of what it holds, and leaves rows nobody made
// and rows of nodes outside it alone.
TEST_F(TimelineModel, GroupColourRefreshesTheCellsOfTheNodeAndOfThoseThatShowIt)
{
    auto other = add_named<model::Layer>(document, comp->shapes, "Other");
    // Asking for the index is what makes these rows exist in the model. The layer Other is a
    // sibling of L, and serves to show that the refresh stays within L.
    const QModelIndex rows[] = {model.object_index(layer), model.object_index(s1),
                                model.object_index(s3), model.object_index(other)};
    for ( const QModelIndex& row : rows )
        ASSERT_TRUE(row.isValid());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    layer->group_color.set(QColor(Qt::red));
    QList<QModelIndex> cells;
    for ( const QList<QVariant>& signal : changed )
    {
        EXPECT_EQ(signal[0].toModelIndex(), signal[1].toModelIndex());
        // Other columns may be refreshed by the same change, so only colour cells are collected.
        // Each signal has to cover a single cell whatever its column.
        if ( signal[0].toModelIndex().column() == PropertyModelFull::ColumnColor )
            cells << signal[0].toModelIndex();
    }
    for ( const QModelIndex& row : {rows[0], rows[1], rows[2]} )
        EXPECT_TRUE(cells.contains(row.siblingAtColumn(PropertyModelFull::ColumnColor)));
    EXPECT_FALSE(cells.contains(rows[3].siblingAtColumn(PropertyModelFull::ColumnColor)));
    // The colour was set on the layer only. The rectangle s1 has none of its own and shows the one
    // it takes from the layer.
    EXPECT_EQ(rows[1]
                  .siblingAtColumn(PropertyModelFull::ColumnColor)
                  .data(Qt::DisplayRole)
                  .value<QColor>(),
              QColor(Qt::red));
}

// Each edit through the model is one undo step, so two undos take back first the colour and then
// the name.
TEST_F(TimelineModel, NameAndColourEditsAreUndoable)
{
    QModelIndex name = model.object_index(s1);
    ASSERT_TRUE(model.setData(name, QStringLiteral("renamed")));
    EXPECT_EQ(s1->name.get(), "renamed");
    EXPECT_EQ(name.data().toString(), "renamed");
    ASSERT_TRUE(model.setData(name.siblingAtColumn(2), QColor(Qt::red)));
    EXPECT_EQ(s1->group_color.get(), QColor(Qt::red));
    EXPECT_EQ(document.undo_stack().count(), 2);
    document.undo_stack().undo();
    document.undo_stack().undo();
    EXPECT_EQ(s1->name.get(), "s1");
}

// A drop row is turned into a position by taking off the property rows: row n + 2 gives 2. A row
// among the properties, such as n - 1, is no place for a shape and gives a null node, as does an
// invalid parent.
TEST_F(TimelineModel, DropPositionCountsFromTheListOffset)
{
    QModelIndex layer_index = model.object_index(layer);
    int n = offset(layer);
    EXPECT_EQ(model.drop_position(layer_index, -1, 0),
              std::make_pair<model::VisualNode*>(layer, n));
    EXPECT_EQ(model.drop_position(layer_index, n + 2, 0),
              std::make_pair<model::VisualNode*>(layer, 2));
    EXPECT_EQ(model.drop_position(layer_index, n - 1, 0).first, nullptr);
    EXPECT_EQ(model.drop_position(QModelIndex(), 0, 0).first, nullptr);
}

TEST_F(TimelineModel, DraggedShapesDropAsOneUndoStep)
{
    // s1 (bottom of the list) dropped on the layer's first child row goes to the top.
    QModelIndex layer_index = model.object_index(layer);
    // Qt leaves the data returned by mimeData to the caller, so it is put into an owner at once.
    std::unique_ptr<QMimeData> data(model.mimeData({model.object_index(s1)}));
    ASSERT_TRUE(data);
    // Row 0 is a property row, and a drop there is refused. The drop that follows uses the first
    // child row instead.
    EXPECT_FALSE(model.canDropMimeData(data.get(), Qt::MoveAction, 0, 0, layer_index));
    ASSERT_TRUE(model.dropMimeData(data.get(), Qt::MoveAction, offset(layer), 0, layer_index));
    // The top row is the end of the list, so s1 goes from index 0 to index 2 and the list becomes
    // s2, s3, s1. Shown from the end, that is s1, s3, s2.
    EXPECT_EQ(layer->shapes.find_index(s1), 2);
    ASSERT_EQ(document.undo_stack().count(), 1);
    EXPECT_EQ(document.undo_stack().text(0), "Move Layers");
    EXPECT_EQ(names_under(model, layer_index).mid(offset(layer)), (QStringList{"s1", "s3", "s2"}));
}

// An asset list's items start at row 0, with no property rows before them, as the exact comparison
// for the compositions shows. A new colour has to arrive as one insertion below its own list.
TEST_F(TimelineModel, AssetListsShowTheirItems)
{
    QModelIndex root = model.index(0, 0);
    QStringList lists = names_under(model, root);
    int row = lists.indexOf("compositions");
    ASSERT_GE(row, 0);
    QModelIndex comps = model.index(row, 0, root);
    EXPECT_EQ(names_under(model, comps), QStringList{"Comp"});
    EXPECT_EQ(model.object_index(comp).parent(), comps);

    int colors_row = lists.indexOf("colors");
    ASSERT_GE(colors_row, 0);
    QModelIndex colors = model.index(colors_row, 0, root);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model::NamedColor* color = document.assets()->add_color(Qt::blue, QStringLiteral("blue"));
    ASSERT_NE(color, nullptr);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][0].toModelIndex(), colors);
    EXPECT_EQ(model.node(model.index(0, 0, colors)), color);
}

// A model that shows a single object at a time, over a layer with a fill and two named colours. No
// object is chosen here: each test calls set_object, and the model has no rows until then.
class DockModel : public testing::Test
{
protected:
    DockModel()
    {
        comp = document.assets()->add_comp_no_undo();
        layer = add_named<model::Layer>(document, comp->shapes, "L");
        fill = add_named<model::Fill>(document, layer->shapes, "F");
        red = document.assets()->add_color(Qt::red, QStringLiteral("red"));
        green = document.assets()->add_color(Qt::green, QStringLiteral("green"));
        // Clears whatever the setup recorded, so that the counts in the tests start from zero.
        document.undo_stack().clear();
        model.set_document(&document);
        tester = std::make_unique<Tester>(&model, Tester::FailureReportingMode::Fatal);
    }

    // The index returned is that of the value cell. Children hang on column 0, so tests that ask
    // for rows below a property first go to its sibling there.
    QModelIndex value_of(model::BaseProperty* property) { return model.property_index(property); }

    model::Document document;
    model::Composition* comp = nullptr;
    model::Layer* layer = nullptr;
    model::Fill* fill = nullptr;
    model::NamedColor* red = nullptr;
    model::NamedColor* green = nullptr;
    PropertyModelSingle model;
    std::unique_ptr<Tester> tester;
};

// Without an object index(0, 0) is invalid, and the model must still answer calls made with it: no
// flags and no place to drop. The headers do not depend on an object.
TEST_F(DockModel, EmptyWithoutObject)
{
    EXPECT_EQ(model.rowCount(), 0);
    model.set_object(layer);
    EXPECT_EQ(model.rowCount(), 1);
    model.set_object(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemFlags());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_EQ(model.drop_position(model.index(0, 0), 0, 0).first, nullptr);
}

TEST_F(DockModel, ReferencedAssetIsExpandedAndReplaced)
{
    model.set_object(fill);
    QModelIndex use = value_of(&fill->use).siblingAtColumn(0);
    ASSERT_TRUE(use.isValid());
    EXPECT_EQ(model.rowCount(use), 0);

    // Setting a reference brings rows for the colour's properties below it. Replacing red by green
    // has to take all n of them out in one removal and bring n new ones, as both colours have the
    // same properties.
    ASSERT_TRUE(fill->use.set(red));
    int n = model.rowCount(use);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(names_under(model, use).contains("color"));
    EXPECT_EQ(use.siblingAtColumn(1).data().toString(), "red");

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    ASSERT_TRUE(fill->use.set(green));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(removed[0][2].toInt(), n - 1);
    EXPECT_EQ(model.rowCount(use), n);

    // A change in the asset reaches its rows; the old asset's changes do not.
    QSet<quintptr> asset_rows;
    // The ids of the rows now shown for green are collected, so that the signal further down can
    // be matched to one of them whichever row and column it names.
    for ( int row = 0; row < model.rowCount(use); row++ )
        asset_rows.insert(model.index(row, 0, use).internalId());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Red is still in the document and can still change, but nothing refers to it here any more. A
    // signal at this point would mean that the model kept listening to it.
    red->color.set(Qt::black);
    EXPECT_EQ(changed.size(), 0);
    green->color.set(Qt::black);
    ASSERT_FALSE(changed.empty());
    EXPECT_TRUE(asset_rows.contains(changed[0][0].toModelIndex().internalId()));

    ASSERT_TRUE(fill->use.set(nullptr));
    EXPECT_EQ(model.rowCount(use), 0);
}

// The colour is destroyed while the fill still refers to it. The reference has to become null and
// the rows below it have to go, as they would otherwise stand for a destroyed object.
TEST_F(DockModel, DestroyedAssetRowsAreDropped)
{
    model.set_object(fill);
    ASSERT_TRUE(fill->use.set(red));
    QModelIndex use = value_of(&fill->use).siblingAtColumn(0);
    ASSERT_GT(model.rowCount(use), 0);

    auto& values = document.assets()->colors()->values;
    std::unique_ptr<model::NamedColor> owned = values.remove(values.find_index(red));
    owned.reset();
    EXPECT_EQ(model.rowCount(use), 0);
    EXPECT_EQ(fill->use.get(), nullptr);
}

// Refused edits return false and must leave no undo step. The count is 1 after the check state is
// set, although two other edits were tried before it.
TEST_F(DockModel, EditingRules)
{
    model.set_object(layer);
    // A read-only uuid is shown but cannot be edited.
    QModelIndex uuid = value_of(&layer->uuid);
    ASSERT_TRUE(uuid.isValid());
    EXPECT_FALSE(model.flags(uuid) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(uuid, QUuid::createUuid()));
    EXPECT_EQ(uuid.data(Qt::ForegroundRole).value<QColor>(),
              QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text).color());

    // Bools only through the check state.
    QModelIndex render = value_of(&layer->render);
    EXPECT_TRUE(model.flags(render) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.setData(render, false, Qt::EditRole));
    EXPECT_TRUE(model.setData(render, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(layer->render.get());
    EXPECT_EQ(render.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_EQ(document.undo_stack().count(), 1);

    // Percentages.
    QModelIndex opacity = value_of(&layer->opacity);
    // The stored value is a fraction from 0 to 1 and only the text is a percentage: 0.5 is shown
    // as 50%, and the maximum given to an editor is 1, not 100.
    EXPECT_TRUE(model.setData(opacity, 0.5f));
    EXPECT_EQ(opacity.data().toString(), "50%");
    EXPECT_EQ(opacity.data(PropertyModelBase::MaxValueRole).toFloat(), 1.f);
    EXPECT_EQ(opacity.data(PropertyModelBase::FlagsRole).toInt(),
              int(layer->opacity.traits().flags));
    EXPECT_EQ(document.undo_stack().count(), 2);
}

// The background of a value cell tells how the property stands to its keyframes. Four states are
// told apart: not animated, on a keyframe, between keyframes, and changed by hand.
TEST_F(DockModel, KeyframeStatusColours)
{
    model.set_object(layer);
    QModelIndex opacity = value_of(&layer->opacity);
    auto colour = [&] { return opacity.data(Qt::BackgroundRole).value<QColor>(); };
    EXPECT_EQ(colour(), QColor::fromHsv(0, 0, 120));
    EXPECT_EQ(opacity.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));

    layer->opacity.set_keyframe(0, 0.f);
    layer->opacity.set_keyframe(10, 1.f);
    // The colour depends on the current time. Time 0 falls on the first keyframe, and time 5 lies
    // between the keyframes at 0 and 10.
    document.set_current_time(0);
    EXPECT_EQ(colour(), QColor::fromHsv(51, 171, 133));
    document.set_current_time(5);
    EXPECT_EQ(colour(), QColor::fromHsv(100, 167, 127));
    // Sets a value at time 5, where there is no keyframe. The cell then takes a colour different
    // from both of the ones before.
    layer->opacity.set(0.9f);
    EXPECT_EQ(colour(), QColor::fromHsv(29, 180, 149));
}

} // namespace

namespace {

/// Every row's name and value, children indented, walking the whole model.
QStringList row_tree(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    // Recursing through rowCount asks for the rows at every level, so a model that makes rows on
    // demand has made all of them by the end. Each level adds two spaces, which makes a row under
    // the wrong parent show up in a comparison.
    QStringList lines;
    for ( int row = 0; row < model.rowCount(parent); row++ )
    {
        QModelIndex index = model.index(row, 0, parent);
        lines << index.data().toString() + " = " + index.siblingAtColumn(1).data().toString();
        for ( const QString& line : row_tree(model, index) )
            lines << "  " + line;
    }
    return lines;
}

} // namespace

// The rows below an object are made when first asked for: changes under rows nobody opened,
// and rows asked for by their object or property first, end as a model made whole at once.
TEST(TimelineModelRows, RowsNobodyOpenedShowTheDocumentWhenAskedFor)
{
    // The members are built in the order written, each layer needing the one before it. The shapes
    // taken out are declared last and so are destroyed before the document they were made for.
    struct Scene
    {
        model::Document document;
        model::Composition* comp = document.assets()->add_comp_no_undo();
        model::Layer* outer = add_named<model::Layer>(document, comp->shapes, "outer");
        model::Layer* inner = add_named<model::Layer>(document, outer->shapes, "inner");
        model::Rect* rect = add_named<model::Rect>(document, inner->shapes, "r");
        std::vector<std::unique_ptr<model::ShapeElement>> kept;
    };
    struct Case
    {
        const char* name;
        std::function<void(Scene&)> step;
    };
    // Each change happens inside the inner layer, whose rows nobody has asked for. Whatever the
    // model does with the change at that time, its rows must be right once they are requested.
    const Case cases[] = {
        {"nothing changes", [](Scene&) {}},
        {"a shape arrives in a closed layer",
         [](Scene& s) { add_named<model::Fill>(s.document, s.inner->shapes, "f", 0); }},
        {"a shape leaves a closed layer",
         [](Scene& s) { s.kept.push_back(s.inner->shapes.remove(0)); }},
        {"a closed layer's shapes move",
         [](Scene& s) {
             // The list goes from r, f to f, r.
             add_named<model::Fill>(s.document, s.inner->shapes, "f");
             s.inner->shapes.move(0, 1);
         }},
        {"a property under a closed row changes",
         [](Scene& s) {
             s.rect->size.set({3, 4});
         }},
    };
    // The same cases run with and without a batch, since changes reach the model's rows at
    // different times in the two.
    for ( bool batched : {false, true} )
    {
        for ( const Case& c : cases )
        {
            SCOPED_TRACE(std::string(c.name) + (batched ? ", in a batch" : ""));
            Scene scene;
            PropertyModelFull lazy;
            lazy.set_document(&scene.document);
            {
                // The optional starts a batch only when one is wanted, yet ends it at the closing
                // brace either way. Any waiting changes are therefore settled before the questions
                // below.
                std::optional<app::UpdateBatch> batch;
                if ( batched )
                    batch.emplace();
                c.step(scene);
            }
            // Asked for by object and by property before anything walked the rows.
            QModelIndex inner = lazy.object_index(scene.inner);
            ASSERT_TRUE(inner.isValid());
            EXPECT_EQ(lazy.item(inner).object, scene.inner);
            EXPECT_EQ(lazy.item(lazy.parent(inner)).object, scene.outer);
            EXPECT_TRUE(lazy.hasChildren(inner));
            // The position row is two levels below the inner layer, under transform. Finding it by
            // property has to make the rows on the way to it.
            QModelIndex position = lazy.property_index(&scene.inner->transform->position);
            ASSERT_TRUE(position.isValid());
            EXPECT_EQ(lazy.item(position).property, &scene.inner->transform->position);
            // Set up after the change, this model never had to follow it. That makes it the
            // measure for the one that did.
            PropertyModelFull whole;
            whole.set_document(&scene.document);
            Tester tester(&whole, Tester::FailureReportingMode::Fatal);
            EXPECT_EQ(row_tree(lazy), row_tree(whole));
            // A drop on a row never opened lands where it would on an open one.
            PropertyModelFull closed;
            // A third model is needed because the walk above has opened all rows of the first.
            // Here only the layer's own row is requested before the drop position.
            closed.set_document(&scene.document);
            EXPECT_EQ(closed.drop_position(closed.object_index(scene.inner), -1, 0),
                      whole.drop_position(whole.object_index(scene.inner), -1, 0));
            // Once shown, the rows follow the document as before.
            Tester watch(&lazy, Tester::FailureReportingMode::Fatal);
            // Both models now follow the same insertion, one having made its rows on demand. They
            // must still agree afterwards.
            add_named<model::Rect>(scene.document, scene.inner->shapes, "late");
            EXPECT_EQ(row_tree(lazy), row_tree(whole));
        }
    }
}

// A batch that brings shapes into lists (an undone deletion puts them back from the bottom of
// the list up) announces them one insertion per run of neighbours, whatever order each run
// comes in, and ends as a model made afresh shows the document. A change of another kind, or a
// question about a shape that waits, lets the waiting ones in first, where they belong.
TEST(TimelineModelArrivals, ShapesBroughtInABatchComeInOneInsertionPerRunOfNeighbours)
{
    struct Scene
    {
        model::Document document;
        model::Composition* comp = document.assets()->add_comp_no_undo();
        model::Layer* layer = add_named<model::Layer>(document, comp->shapes, "L");
        model::Layer* other = add_named<model::Layer>(document, comp->shapes, "M");
        std::vector<std::unique_ptr<model::ShapeElement>> kept;
        int made = 0;
        Scene()
        {
            // The layer starts with r0 to r5 at indices 0 to 5, so index 6 in the cases means the
            // end of the list.
            for ( int i = 0; i < 6; i++ )
                add(layer, i);
        }
        model::ShapeElement* add(model::Layer* into, int at)
        {
            // The running number gives each shape a name of its own. Rows in the wrong order would
            // go unnoticed if the names were alike.
            const std::string name = std::string("r").append(std::to_string(made++));
            return add_named<model::Rect>(document, into->shapes, name.c_str(), at);
        }
    };
    struct Case
    {
        const char* name;
        std::function<void(Scene&)> step;
        // The number of insertions the model may announce for the whole step. Runs that are split
        // or joined wrongly fail on this count even when the rows end up right.
        int insertions;
    };
    const Case cases[] = {
        {"a deletion undone",
         [](Scene& s) {
             // 200 shapes are added one after the other at the end and must arrive as one
             // insertion.
             for ( int i = 6; i < 206; i++ )
                 s.add(s.layer, i);
         },
         1},
        {"each in front of the one before",
         [](Scene& s) {
             // Each shape goes in at index 2 and pushes the earlier ones back. Together they still
             // fill 2 to 201 without a gap, so they are one run built from its far end.
             for ( int i = 0; i < 200; i++ )
                 s.add(s.layer, 2);
         },
         1},
        {"two runs apart",
         [](Scene& s) {
             // The first three fill indices 1 to 3. In the list of nine that results, the next
             // three go to 7 to 9, with r1, r2 and r3 left between the two runs.
             for ( int i = 1; i < 4; i++ )
                 s.add(s.layer, i);
             for ( int i = 7; i < 10; i++ )
                 s.add(s.layer, i);
         },
         2},
        {"two lists by turns",
         [](Scene& s) {
             // In each list the new shapes are neighbours, but a run is not held open while
             // another list receives shapes. Three rounds over two lists thus give six insertions.
             for ( int i = 0; i < 3; i++ )
             {
                 s.add(s.layer, 0);
                 s.add(s.other, i);
             }
         },
         6},
        {"a shape leaves after others came",
         [](Scene& s) {
             s.add(s.layer, 6);
             s.add(s.layer, 7);
             // The removal ends the run of two that waits, and the shape added afterwards is an
             // insertion of its own.
             s.kept.push_back(s.layer->shapes.remove(0));
             s.add(s.layer, 0);
         },
         2},
        {"a shape moves after others came",
         [](Scene& s) {
             s.add(s.layer, 0);
             s.add(s.layer, 1);
             // The two waiting shapes make the list eight long, so this takes the first to the
             // very end. They have to come in before the move, since one of them is what moves.
             s.layer->shapes.move(0, 7);
             s.add(s.layer, 3);
         },
         2},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        PropertyModelFull model;
        model.set_document(&scene.document);
        // Asking for the row count makes the rows below both layers. Rows that were never made
        // would have nothing to announce, and the counts of insertions would mean nothing.
        for ( model::Layer* shown : {scene.layer, scene.other} )
            ASSERT_GT(model.rowCount(model.object_index(shown)), 0);
        Tester tester(&model, Tester::FailureReportingMode::Fatal);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsAboutToBeInserted);
        {
            app::UpdateBatch batch;
            c.step(scene);
        }
        EXPECT_EQ(inserted.size(), c.insertions);
        PropertyModelFull fresh;
        fresh.set_document(&scene.document);
        EXPECT_EQ(row_tree(model), row_tree(fresh));
    }

    // A shape that waits is shown at once when asked for, and those waiting with it.
    Scene scene;
    PropertyModelFull model;
    model.set_document(&scene.document);
    const QModelIndex layer = model.object_index(scene.layer);
    const int rows = model.rowCount(layer);
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    {
        app::UpdateBatch batch;
        // Two shapes wait together here. The row count of the layer does not let them in, but
        // asking for the index of the second brings both in as one insertion, hence the count of
        // rows + 2.
        scene.add(scene.layer, 6);
        model::ShapeElement* asked = scene.add(scene.layer, 7);
        EXPECT_EQ(model.rowCount(layer), rows) << "the rows wait for the batch's end";
        const QModelIndex found = model.object_index(asked);
        ASSERT_TRUE(found.isValid());
        EXPECT_EQ(model.item(found).object, asked);
        EXPECT_EQ(model.parent(found), layer);
        EXPECT_EQ(model.rowCount(layer), rows + 2);
        // Added after the first two have come in, this shape waits again and makes the second
        // insertion when the batch ends.
        scene.add(scene.layer, 8);
    }
    EXPECT_EQ(inserted.size(), 2);
    PropertyModelFull fresh;
    fresh.set_document(&scene.document);
    EXPECT_EQ(row_tree(model), row_tree(fresh));
}
