// The composition tab bar over a real document: tabs follow the composition list, clicks and
// the context menu remove, duplicate and rename compositions, one undo step each.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/gui/widgets/composition_tab_bar.hpp"

using namespace kelvane;
using kelvane::gui::CompositionTabBar;

namespace {

// Declares the document before the bar, so the bar is destroyed first and does not outlive the
// model it follows. Clicks are sent as mouse events to a tab's rectangle, so they pass through the
// bar's own event handling.
struct TabBarFixture : ::testing::Test
{
    model::Document document;
    CompositionTabBar bar;

    // Goes through add_comp_no_undo() to keep the setup off the undo stack, whose top entry some
    // tests read.
    model::Composition* add(const QString& name)
    {
        model::Composition* comp = document.assets()->add_comp_no_undo();
        comp->name.set(name);
        return comp;
    }
    model::ObjectListProperty<model::Composition>& comps()
    {
        return document.assets()->compositions()->values;
    }
    QStringList texts() const
    {
        QStringList out;
        for ( int i = 0; i < bar.count(); i++ )
            out << bar.tabText(i);
        return out;
    }
    void middle_click(int index)
    {
        QTest::mouseClick(&bar, Qt::MiddleButton, {}, bar.tabRect(index).center());
    }
    /// Runs the context menu of a tab and picks the entry with that text; then, if given,
    /// answers the modal dialog the entry opens.
    void pick_from_menu(int index, const QString& entry, std::function<void(QWidget*)> answer = {})
    {
        // The wait is armed before the click, because a menu that runs its own event loop holds up
        // the click until it closes.
        when_shown([] { return QApplication::activePopupWidget(); },
                   [entry, answer](QWidget* popup) {
                       auto menu = qobject_cast<QMenu*>(popup);
                       QAction* chosen = nullptr;
                       for ( QAction* action : menu ? menu->actions() : QList<QAction*>{} )
                           if ( action->text() == entry )
                               chosen = action;
                       // The order matters: the menu closes first, then the wait for the dialog is
                       // armed, and only then is the action triggered, since a modal dialog may
                       // block inside trigger().
                       popup->close();
                       if ( answer )
                           when_shown([] { return QApplication::activeModalWidget(); }, answer);
                       // If no entry has the wanted text nothing is triggered, and a wait armed
                       // for a dialog then ends in a failure.
                       if ( chosen )
                           chosen->trigger();
                   });
        QTest::mouseClick(&bar, Qt::RightButton, {}, bar.tabRect(index).center());
    }

    /// Waits in the event loop for a window to show up and hands it over; gives up (and the
    /// test fails) after a few seconds rather than hanging.
    static void when_shown(std::function<QWidget*()> find, std::function<void(QWidget*)> then,
                           int tries = 500)
    {
        // One look every 10 ms with 500 retries gives at least 5 seconds. Each shot arms the next
        // with one try less, and a window that is found ends the chain.
        QTimer::singleShot(10, [find, then, tries] {
            if ( QWidget* widget = find() )
                then(widget);
            else if ( tries > 0 )
                when_shown(find, then, tries - 1);
            else
                ADD_FAILURE() << "no window showed up";
        });
    }
};

TEST_F(TabBarFixture, TabsFollowTheCompositionList)
{
    bar.show();
    add("Main");
    bar.set_document(&document);
    EXPECT_EQ(bar.count(), 1);
    // A single tab keeps the bar hidden even though show() was called; the second composition
    // brings it back.
    EXPECT_TRUE(bar.isHidden());

    add("Second");
    EXPECT_EQ(texts(), (QStringList{"Main", "Second"}));
    EXPECT_FALSE(bar.isHidden());

    // Rebuilding for another document tells nobody to switch.
    QSignalSpy switched(&bar, &CompositionTabBar::switch_composition);
    model::Document other;
    other.assets()->add_comp_no_undo()->name.set("Other");
    bar.set_document(&other);
    EXPECT_EQ(texts(), QStringList{"Other"});
    // The local document dies before the fixture's bar, so the bar is detached from it here. The
    // signal count below covers this rebuild as well.
    bar.set_document(nullptr);
    EXPECT_EQ(bar.count(), 0);
    EXPECT_EQ(switched.count(), 0);
}

TEST_F(TabBarFixture, MiddleClickRemovesAllButTheFirst)
{
    add("A");
    add("B");
    model::Composition* c = add("C");
    bar.set_document(&document);
    bar.show();

    // The first composition is protected: a middle click on tab 0 leaves all three in place.
    middle_click(0);
    EXPECT_EQ(comps().size(), 3);
    middle_click(2);
    EXPECT_EQ(comps().size(), 2);
    EXPECT_EQ(texts(), (QStringList{"A", "B"}));
    EXPECT_EQ(document.undo_stack().undoText(), "Remove C");
    document.undo_stack().undo();
    // Undo puts back the same object at its old index, not a copy, so the earlier pointer still
    // compares equal.
    EXPECT_EQ(comps()[2], c);
    EXPECT_EQ(texts(), (QStringList{"A", "B", "C"}));
}

TEST_F(TabBarFixture, RemovingTheCurrentTabSwitchesToTheFirstFirst)
{
    model::Composition* a = add("A");
    model::Composition* b = add("B");
    bar.set_document(&document);
    bar.set_current_composition(b);
    std::vector<model::Composition*> switched;
    QObject::connect(
        &bar, &CompositionTabBar::switch_composition, &bar,
        [&switched](model::Composition* composition, int) { switched.push_back(composition); });
    // The composition is removed by a command from outside, so the bar learns of it from the list
    // and not from its own click or menu.
    document.push_command(new command::RemoveObject<model::Composition>(b, &comps()));
    ASSERT_GE(switched.size(), 1u);
    // Only the first request is fixed; further switches may follow, hence the lower bound on the
    // size.
    EXPECT_EQ(switched.front(), a);
    EXPECT_EQ(bar.count(), 1);
}

TEST_F(TabBarFixture, RemovalSwitchesOnlyWithTheIndexInTheList)
{
    struct Case
    {
        // The fields removed and current are indexes before the removal, current_after is one
        // after it, and switched_to points into the untouched copy of the original order.
        int removed;
        int current;
        QStringList tabs;
        int switched_to; // -1: no switch
        int current_after;
    };
    // Removing B while C is current asks for no switch, but C's index drops from 2 to 1. Removing
    // the current C switches to A at 0. Removing the current A switches to B, reported at 1
    // because A is still listed, and B ends up at 0. Removing D behind the current B changes
    // nothing for B.
    for ( const Case& c : {Case{1, 2, {"A", "C", "D"}, -1, 1}, Case{2, 2, {"A", "B", "D"}, 0, 0},
                           Case{0, 0, {"B", "C", "D"}, 1, 0}, Case{3, 1, {"A", "B", "C"}, -1, 1}} )
    {
        SCOPED_TRACE(c.removed);
        model::Document doc;
        std::vector<model::Composition*> all;
        for ( const char* name : {"A", "B", "C", "D"} )
        {
            all.push_back(doc.assets()->add_comp_no_undo());
            all.back()->name.set(QString::fromLatin1(name));
        }
        CompositionTabBar tabs;
        tabs.set_document(&doc);
        tabs.set_current_composition(all[c.current]);
        auto& list = doc.assets()->compositions()->values;
        std::vector<std::pair<model::Composition*, int>> switched;
        QObject::connect(&tabs, &CompositionTabBar::switch_composition, &tabs,
                         [&](model::Composition* composition, int index) {
                             // Asked while the removed composition is still listed: the index is its place there.
                             EXPECT_EQ(list[index], composition);
                             // Four tabs less one: the tab goes first, then the switch is asked
                             // for, and the list shrinks last. A handler that mixes tab and list
                             // indexes would be off by one here.
                             EXPECT_EQ(tabs.count(), 3) << "the tab is gone before the switch";
                             switched.emplace_back(composition, index);
                         });
        // Holding the result keeps the removed composition alive through the comparisons below.
        std::unique_ptr<model::Composition> removed = list.remove(c.removed);
        QStringList texts;
        for ( int i = 0; i < tabs.count(); i++ )
            texts << tabs.tabText(i);
        EXPECT_EQ(texts, c.tabs);
        if ( c.switched_to < 0 )
        {
            EXPECT_TRUE(switched.empty());
        }
        else
        {
            ASSERT_EQ(switched.size(), 1u);
            EXPECT_EQ(switched[0].first, all[c.switched_to]);
        }
        EXPECT_EQ(tabs.currentIndex(), c.current_after);
    }
}

TEST_F(TabBarFixture, MenuDeletesDuplicatesAndRenames)
{
    add("A");
    add("B");
    bar.set_document(&document);
    bar.show();

    pick_from_menu(1, "Duplicate");
    ASSERT_EQ(comps().size(), 3);
    EXPECT_EQ(document.undo_stack().undoText(), "Duplicate B");
    // The copy gets a name and a uuid of its own, and its tab shows the new name.
    EXPECT_NE(comps()[2]->name.get(), "B");
    EXPECT_NE(comps()[2]->uuid.get(), comps()[1]->uuid.get());
    EXPECT_EQ(bar.tabText(2), comps()[2]->name.get());

    pick_from_menu(1, "Rename", [](QWidget* modal) {
        auto dialog = qobject_cast<QInputDialog*>(modal);
        // A wrong dialog is closed before the failure is recorded; left open, it would keep its
        // event loop running and hang the test.
        if ( !dialog )
            return modal->close(), void(ADD_FAILURE() << "not an input dialog");
        EXPECT_EQ(dialog->windowTitle(), "Rename Composition");
        dialog->setTextValue("Renamed");
        dialog->accept();
    });
    EXPECT_EQ(comps()[1]->name.get(), "Renamed");
    EXPECT_EQ(bar.tabText(1), "Renamed");
    // This takes back the rename alone. The duplicate stays, so the deletion below goes from three
    // compositions to two.
    document.undo_stack().undo();
    EXPECT_EQ(bar.tabText(1), "B");

    pick_from_menu(1, "Delete");
    EXPECT_EQ(comps().size(), 2);
    EXPECT_EQ(document.undo_stack().undoText(), "Remove B");
}

TEST_F(TabBarFixture, TabsKeepTheirTextWhenCompositionsMoveBeforeThem)
{
    add("A");
    model::Composition* b = add("B");
    bar.set_document(&document);
    // A composition inserted ahead of B moves B's tab along; renaming B still renames its tab.
    auto inserted = std::make_unique<model::Composition>(&document);
    inserted->name.set("First");
    // B moves from index 1 to 2, so a tab index remembered from set_document() would put the new
    // name on A's tab.
    comps().insert(std::move(inserted), 0);
    b->name.set("B2");
    EXPECT_EQ(texts(), (QStringList{"First", "A", "B2"}));
}

TEST_F(TabBarFixture, GroupColourColoursTheTab)
{
    model::Composition* a = add("A");
    model::Composition* b = add("B");
    bar.set_document(&document);
    EXPECT_EQ(bar.tabTextColor(0), bar.palette().color(QPalette::WindowText));
    // Only the colour counts, not its alpha: 128 still gives an opaque red text.
    b->group_color.set(QColor(255, 0, 0, 128));
    EXPECT_EQ(bar.tabTextColor(1), QColor(255, 0, 0));
    // Alpha 0 means no group colour, so the blue is ignored and the palette's text colour stays.
    a->group_color.set(QColor(0, 0, 255, 0));
    EXPECT_EQ(bar.tabTextColor(0), bar.palette().color(QPalette::WindowText));
}

} // namespace
