// Model dumps and signal reports written to the debug output.
#include <gtest/gtest.h>

#include <QStandardItemModel>

#include "editor/app/model_debug.hpp"

using namespace kelvane::app::debug;

namespace {

QStringList captured;

// Qt takes a plain function pointer as message handler, so the text has to go into a list at file
// scope. Warnings and other message types are dropped and cannot disturb the comparisons.
void capture(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if ( type == QtDebugMsg )
        captured.push_back(message);
}

/// Collects the debug messages written while it lives.
struct DebugCapture
{
    DebugCapture()
    {
        // The list outlives each capture, so messages of an earlier test must be cleared before
        // the handler goes in.
        captured.clear();
        previous = qInstallMessageHandler(capture);
    }
    // Putting the former handler back keeps later tests from writing into the list.
    ~DebugCapture() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

} // namespace

TEST(ModelDebug, PrintsTheTreeIndentedByDepth)
{
    QStandardItemModel model;
    auto* parent = new QStandardItem("parent");
    parent->appendRow(new QStandardItem("child"));
    model.appendRow(parent);

    DebugCapture capture;
    print_model(&model, {0}, {Qt::DisplayRole});
    QModelIndex top = model.index(0, 0);
    QModelIndex child = model.index(0, 0, top);
    // The dump ends an index line with its internal id as a decimal number. It differs from run to
    // run, so it is read from the index itself.
    auto ptr = [](const QModelIndex& index) {
        return QString::number(quint64(index.internalId()));
    };
    QStringList expected{
        " QModelIndex(-1,-1,0x0,QObject(0x0)) rows 1 cols 1 ptr 0",
        "   * QVariant(Invalid)",
    };
    // The indexes print with their model's address; take those parts from Qt itself.
    QString top_text, child_text;
    QDebug(&top_text).nospace() << top;
    QDebug(&child_text).nospace() << child;
    // Each level indents four more columns: the root line starts after 1 space, the parent after
    // 5, the child after 9. Role lines sit two further in, at 3, 7 and 11.
    expected.push_back("     " + top_text + " rows 1 cols 1 ptr " + ptr(top));
    expected.push_back("       * QVariant(QString, parent)");
    expected.push_back("         " + child_text + " rows 0 cols 0 ptr " + ptr(child));
    expected.push_back("           * QVariant(QString, child)");
    EXPECT_EQ(captured, expected);
}

TEST(ModelDebug, ReportsSignalsWithTheModelName)
{
    QStandardItemModel model;
    // The connection is made before the capture starts, so the list holds nothing but what
    // appendRow() reports.
    connect_debug(&model, "tree");
    {
        DebugCapture capture;
        model.appendRow(new QStandardItem("a"));
        // The first row also makes the first column.
        EXPECT_EQ(
            captured,
            (QStringList{
                "\"tree\" \"columnsAboutToBeInserted\" QModelIndex(-1,-1,0x0,QObject(0x0)) 0 0",
                "\"tree\" \"columnsInserted\" QModelIndex(-1,-1,0x0,QObject(0x0)) 0 0",
                "\"tree\" \"rowsAboutToBeInserted\" QModelIndex(-1,-1,0x0,QObject(0x0)) 0 0",
                "\"tree\" \"rowsInserted\" QModelIndex(-1,-1,0x0,QObject(0x0)) 0 0",
            }));
    }

    QStandardItemModel unnamed;
    connect_debug(&unnamed, "");
    // This row is added before the capture begins, which makes the data change below the first
    // captured message.
    unnamed.appendRow(new QStandardItem("a"));
    DebugCapture capture;
    unnamed.setData(unnamed.index(0, 0), "b");
    unnamed.clear();
    // The size is checked first because captured[0] is read next.
    ASSERT_GE(captured.size(), 3);
    // The rest of the index text contains the model's address, so the start and the end of the
    // message are tested separately.
    EXPECT_TRUE(captured[0].startsWith("\"dataChanged\" QModelIndex(0,0,"))
        << captured[0].toStdString();
    // 0 and 2 are Qt::DisplayRole and Qt::EditRole: a standard item keeps one value for both and
    // reports both as changed.
    EXPECT_TRUE(captured[0].endsWith(" QList(0, 2)")) << captured[0].toStdString();
    EXPECT_TRUE(captured.contains("\"modelAboutToBeReset\""));
    EXPECT_TRUE(captured.contains("\"modelReset\""));
}
