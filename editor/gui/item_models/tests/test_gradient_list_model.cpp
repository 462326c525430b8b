/*
 * Checks a table model that presents a document's gradient colours as rows with a preview brush, a
 * name and a number of users. The fixture fills a document with three gradients, attaches the
 * model and runs Qt's model tester over it through a proxy, so an inconsistent row signal ends the
 * run. Edits enter through setData and are checked in the document and on its undo stack. Changes
 * made directly in the document are expected back as model signals, which spies record.
 */
#include <QAbstractItemModelTester>
#include <QBrush>
#include <QIdentityProxyModel>
#include <QSignalSpy>
#include <QUndoStack>
#include <gtest/gtest.h>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/gui/item_models/gradient_list_model.hpp"

using namespace kelvane;
using kelvane::gui::item_models::GradientListModel;

namespace {

/**
 * The preview column's display value is a brush that its delegate paints, while the model
 * tester wants every display value to read as text: the tester looks through this proxy,
 * which hides just that value and passes every structure change on.
 */
class PreviewAsText : public QIdentityProxyModel
{
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        if ( role == Qt::DisplayRole && index.column() == GradientListModel::ColumnGradient )
            return {};
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

class GradientListModelTest : public testing::Test
{
protected:
    GradientListModelTest()
    {
        for ( int i = 0; i < 3; i++ )
        {
            model::GradientColors* colors = document.assets()->add_gradient_colors();
            colors->name.set(QStringLiteral("G%1").arg(i));
            // The stops depend on i, so a preview taken from the wrong row fails the comparison:
            // row 2 runs from (2, 0, 0) to (0, 0, 2).
            colors->colors.set(QGradientStops{{0, QColor(i, 0, 0)}, {1, QColor(0, 0, i)}});
            gradients.push_back(colors);
        }
        // Drops whatever the setup pushed, so that tests can count their own commands from zero.
        document.undo_stack().clear();
        list.set_defs(document.assets());
        watched.setSourceModel(&list);
    }

    model::Document document;
    std::vector<model::GradientColors*> gradients;
    GradientListModel list;
    PreviewAsText watched;
    // Built before the constructor body runs, so it also sees the proxy receive its source model.
    // As the last member it is destroyed first, before the proxy and the list it watches.
    QAbstractItemModelTester tester{&watched,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(GradientListModelTest, RowsFollowTheListWithPreviews)
{
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.columnCount(), 3);
    for ( int row = 0; row < 3; row++ )
    {
        QModelIndex preview = list.index(row, 0);
        EXPECT_EQ(list.gradient(preview), gradients[row]);
        EXPECT_EQ(list.gradient_to_index(gradients[row]), preview);
        QBrush brush = preview.data().value<QBrush>();
        // A plain colour brush has no gradient and returns null here, so the test must stop before
        // the pointer is used.
        ASSERT_TRUE(brush.gradient());
        EXPECT_EQ(brush.gradient()->stops(), gradients[row]->colors.get());
        EXPECT_EQ(preview.data(Qt::SizeHintRole).toSize(), QSize(128, 32));
        EXPECT_EQ(list.index(row, 1).data(Qt::EditRole).toString(), QStringLiteral("G%1").arg(row));
        EXPECT_EQ(list.index(row, 2).data().toInt(), 0);
    }
    EXPECT_EQ(list.headerData(2, Qt::Horizontal).toString(), "#");
    EXPECT_EQ(list.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), "Number of users");
    EXPECT_FALSE(list.flags(list.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(list.flags(list.index(0, 0)) & Qt::ItemIsEditable);

    list.set_defs(nullptr);
    EXPECT_EQ(list.rowCount(), 0);
    // With no rows left, index(0, 0) is itself invalid, and the lookup has to answer null for it.
    EXPECT_EQ(list.gradient(list.index(0, 0)), nullptr);
}

TEST_F(GradientListModelTest, EditsAreUndoable)
{
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(list.setData(list.index(1, 1), QStringLiteral("Sunset")));
    EXPECT_EQ(document.undo_stack().count(), 1);
    EXPECT_EQ(list.index(1, 1).data().toString(), "Sunset");
    // One edit may be announced more than once; what counts is that the last signal starts at the
    // edited cell.
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last()[0].value<QModelIndex>(), list.index(1, 1));

    QLinearGradient ramp(0, 0, 1, 0);
    ramp.setStops({{0, Qt::white}, {1, Qt::black}});
    ASSERT_TRUE(list.setData(list.index(2, 0), QBrush(ramp)));
    EXPECT_EQ(gradients[2]->colors.get(), ramp.stops());
    EXPECT_EQ(document.undo_stack().count(), 2);

    // Three refusals, none of which may push a command: a brush without a gradient, the read-only
    // users column, and a role other than the edit role.
    EXPECT_FALSE(list.setData(list.index(0, 0), QBrush(Qt::red)));
    EXPECT_FALSE(list.setData(list.index(0, 2), 4));
    EXPECT_FALSE(list.setData(list.index(0, 1), QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_EQ(document.undo_stack().count(), 2);

    // Two commands were pushed, the name first, so the second undo is the one that brings G1 back.
    document.undo_stack().undo();
    document.undo_stack().undo();
    EXPECT_EQ(list.index(1, 1).data().toString(), "G1");
}

TEST_F(GradientListModelTest, UsersCellFollowsReferences)
{
    model::Gradient* gradient = document.assets()->add_gradient();
    ASSERT_TRUE(gradient);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    gradient->colors.set(gradients[0]);
    EXPECT_EQ(list.index(0, 2).data().toInt(), 1);
    // Setting the reference may announce other cells too, so the users cell is searched for among
    // all the signals. Only the top left corner is compared, so a range starting at another column
    // would not match.
    bool users_cell = false;
    for ( const auto& args : changed )
        users_cell |= args[0].value<QModelIndex>() == list.index(0, 2);
    EXPECT_TRUE(users_cell);
}

TEST_F(GradientListModelTest, ListChangesAnnounceRows)
{
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    model::GradientColors* added = document.assets()->add_gradient_colors();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    added->name.set(QStringLiteral("late"));
    EXPECT_EQ(list.index(3, 1).data().toString(), "late");

    QSignalSpy moved(&list, &QAbstractItemModel::rowsAboutToBeMoved);
    auto& values = document.assets()->gradient_colors()->values;
    values.move(0, 3);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][1].toInt(), 0);
    // Qt gives the destination as the row to insert before, counted while the moved row is still
    // in place. Moving row 0 to the end of four rows, list position 3, is therefore announced as
    // 4.
    EXPECT_EQ(moved[0][4].toInt(), 4);
    EXPECT_EQ(list.gradient(list.index(3, 0)), gradients[0]);

    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    // After the move, row 0 holds G1. The returned pointer keeps it alive outside the list, so the
    // rename below can show that the model no longer listens to it.
    std::unique_ptr<model::GradientColors> taken = values.remove(0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(list.rowCount(), 3);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    taken->name.set(QStringLiteral("gone"));
    EXPECT_EQ(changed.count(), 0);
}
