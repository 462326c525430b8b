// The log view model follows the logger live and can be filled from kept lines.
#include <gtest/gtest.h>

#include <QIcon>

#include "editor/app/log/logger.hpp"
#include "editor/app/log_model.hpp"
#include "icon_theme.hpp"

using namespace kelvane::app::log;

namespace {

// Source, detail and time are fixed, so a test varies just the severity and the message. The time
// is a constant, 2026-03-04 05:06:07, which keeps the time cell the same on each run.
LogLine make_line(Severity severity, const QString& message)
{
    return {severity, "Source", "detail", message, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
}

} // namespace

TEST(LogModel, AppendsLoggedLinesWithTheirCellsAndHeaders)
{
    // The theme has to exist before the header is asked for its decoration, because the warning
    // icon is looked up by name.
    TestIconTheme theme({{"emblem-warning", 16}});
    LogModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 4);

    LogLine line = make_line(Warning, "careful");
    // The logger is shared by the whole process and the model was built before this call. The row
    // must be there as soon as log() returns, since no event loop runs in between.
    Logger::instance().log(line);
    ASSERT_EQ(model.rowCount(), 1);

    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole), line.time.toString(Qt::ISODate));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ToolTipRole), line.time.toString(Qt::TextDate));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole), "Source");
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole), "detail");
    EXPECT_EQ(model.data(model.index(0, 2), Qt::ToolTipRole), "detail");
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole), "careful");
    // Time and detail carry a tooltip. The source and message columns answer that role with an
    // invalid QVariant, as does any role asked of an invalid index.
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 3), Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());

    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::ToolTipRole), "Warning");
    // QIcon has no equality operator, so the icon is compared by its theme name.
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DecorationRole).value<QIcon>().name(),
              "emblem-warning");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    QStringList titles;
    for ( int section = 0; section < 4; ++section )
        titles.push_back(model.headerData(section, Qt::Horizontal, Qt::DisplayRole).toString());
    EXPECT_EQ(titles, (QStringList{"Time", "Source", "Details", "Message"}));
    EXPECT_FALSE(model.headerData(4, Qt::Horizontal, Qt::DisplayRole).isValid());
}

TEST(LogModel, PopulateReplacesEveryRowInOneReset)
{
    LogModel model;
    // Counting both signals shows how the rows were replaced, which the final row count alone
    // could not tell.
    int resets = 0, removals = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });

    Logger::instance().log(make_line(Info, "live"));
    // Severity(7) has no name of its own: its row is still kept, with "?" as the header tooltip
    // and no icon.
    model.populate({make_line(Error, "kept 1"), make_line(Severity(7), "kept 2")});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 3), Qt::DisplayRole), "kept 2");
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::ToolTipRole), "Error");
    EXPECT_EQ(model.headerData(1, Qt::Vertical, Qt::ToolTipRole), "?");
    EXPECT_FALSE(model.headerData(1, Qt::Vertical, Qt::DecorationRole).isValid());

    // Filling the model does not detach it from the logger. The new line lands at row 2, behind
    // the two kept ones.
    Logger::instance().log(make_line(Info, "after"));
    EXPECT_EQ(model.data(model.index(2, 3), Qt::DisplayRole), "after");

    model.populate({});
    EXPECT_EQ(model.rowCount(), 0);
    // One reset per populate() call, the empty one included. The live row logged earlier went away
    // in the first reset and not through a row removal.
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(removals, 0);
}
