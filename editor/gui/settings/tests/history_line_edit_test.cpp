/*
 * Drives a HistoryLineEdit with synthetic key and wheel events and checks its text, history and
 * signals. The first tests cover recording and browsing of entered lines, the later ones word
 * completion and the limits on its popup. Events are delivered synchronously, so the expectations
 * can follow directly after them.
 */
#include <QAbstractItemView>
#include <QCompleter>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/gui/settings/history_line_edit.hpp"

namespace {

void press(HistoryLineEdit& edit, Qt::Key key)
{
    QTest::keyClick(&edit, key);
}

void wheel(HistoryLineEdit& edit, QPoint delta)
{
    // The movement is passed as the angle delta, where 120 is one notch of a common wheel; the
    // pixel delta stays empty.
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&edit, &event);
}

} // namespace

// A line equal to the one before it is not recorded again, so a, a, b, a and two empty lines leave
// four entries. All six are still emitted, which makes index 2 the "b".
TEST(HistoryLineEdit, EnterRecordsLinesOnceInARowAndEmitsThem)
{
    HistoryLineEdit edit;
    QSignalSpy executed(&edit, &HistoryLineEdit::lineExecuted);
    for ( QString line : {"a", "a", "b", "a", "", ""} )
    {
        edit.setText(line);
        press(edit, Qt::Key_Return);
        EXPECT_TRUE(edit.text().isEmpty());
    }
    EXPECT_EQ(edit.history(), QStringList({"a", "b", "a", ""}));
    ASSERT_EQ(executed.size(), 6);
    EXPECT_EQ(executed[2][0].toString(), "b");
}

// The first Up puts "x" aside, and the third stays on the oldest entry. Going Down passes "b",
// brings "x" back, and one more step empties the input.
TEST(HistoryLineEdit, BrowsingKeepsTheTypedLine)
{
    HistoryLineEdit edit;
    edit.setHistory({"a", "b"});
    edit.setText("x");
    // Each step: the key pressed and the text it shows.
    const std::vector<std::pair<Qt::Key, QString>> steps = {
        {Qt::Key_Up, "b"},   {Qt::Key_Up, "a"},   {Qt::Key_Up, "a"},
        {Qt::Key_Down, "b"}, {Qt::Key_Down, "x"}, {Qt::Key_Down, ""},
    };
    for ( const auto& [key, shown] : steps )
    {
        press(edit, key);
        EXPECT_EQ(edit.text(), shown);
    }
}

TEST(HistoryLineEdit, UpOnEmptyInputSavesNothingAndDownOnFreshLineRestoresTheSavedLine)
{
    HistoryLineEdit edit;
    edit.setHistory({"a", "b"});
    press(edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "b");
    press(edit, Qt::Key_Down);
    EXPECT_EQ(edit.text(), "");

    // Typed but never saved: Down replaces it with the (empty) saved line.
    edit.setText("typed");
    press(edit, Qt::Key_Down);
    EXPECT_EQ(edit.text(), "");
}

// Scrolling up acts like the Up key and does nothing while the history is empty. A horizontal
// movement has a vertical part of 0, which counts as Down: it leads from "a" back to "b".
TEST(HistoryLineEdit, WheelBrowsesAndHorizontalOnlyMovesDown)
{
    HistoryLineEdit edit;
    wheel(edit, {0, 120});
    press(edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "");

    edit.setHistory({"a", "b"});
    wheel(edit, {0, 120});
    EXPECT_EQ(edit.text(), "b");
    wheel(edit, {0, 120});
    EXPECT_EQ(edit.text(), "a");
    wheel(edit, {120, 0});
    EXPECT_EQ(edit.text(), "b");
    wheel(edit, {0, -120});
    EXPECT_EQ(edit.text(), "");
}

TEST(HistoryLineEdit, WordCompletionReplacesTheWordAfterThePrefix)
{
    HistoryLineEdit edit;
    edit.setWordCompleterPrefix("$");
    edit.setText("print $ab");
    // "print " takes positions 0 to 5 and the prefix position 6, so the word starts at 7.
    // Completion keeps the prefix and leaves the cursor after the word, at 7 + 6 = 13.
    EXPECT_EQ(edit.word_start(), 7);
    EXPECT_EQ(edit.current_word(), "ab");
    edit.autocomplete("abcdef");
    EXPECT_EQ(edit.text(), "print $abcdef");
    EXPECT_EQ(edit.cursorPosition(), 13);

    edit.setText("print ab");
    EXPECT_EQ(edit.current_word(), "ab");
    edit.setText("ab");
    EXPECT_EQ(edit.word_start(), 0);
}

TEST(HistoryLineEdit, CompleterHighlightReplacesTheWordAndEnterOnPopupDoesNotExecute)
{
    QStringListModel words({"alpha", "alpine", "beta"});
    QCompleter completer(&words);
    HistoryLineEdit edit;
    edit.setWordCompleter(&completer);
    // The field has to be shown before typing, because the test relies on the popup becoming
    // visible.
    edit.show();
    QSignalSpy executed(&edit, &HistoryLineEdit::lineExecuted);

    QTest::keyClicks(&edit, "x al");
    EXPECT_EQ(edit.current_word(), "al");
    EXPECT_EQ(completer.completionPrefix(), "al");
    ASSERT_TRUE(completer.popup()->isVisible());
    // Emitted by hand in place of moving through the popup. The highlighted entry replaces only
    // "al", and the "x " before it stays.
    Q_EMIT completer.highlighted(QString("alpine"));
    EXPECT_EQ(edit.text(), "x alpine");

    // With the popup open, Return closes it and executes nothing.
    press(edit, Qt::Key_Return);
    EXPECT_FALSE(completer.popup()->isVisible());
    EXPECT_EQ(executed.size(), 0);

    edit.setWordCompleter(nullptr);
    EXPECT_EQ(completer.widget(), nullptr);
}

// The words are alpha0 to alpha4, so "a" matches five: a maximum of 5 shows the popup and 4 hides
// it, while "alpha3" matches one and fits. A maximum of 0 means no limit. With a minimum of 3,
// "al" is too short and "alp" is enough.
TEST(HistoryLineEdit, CompletionLimitsHideThePopup)
{
    QStringList names;
    for ( int i = 0; i < 5; i++ )
        names << QString("alpha%1").arg(i);
    QStringListModel words(names);
    // Each case: the shortest word completed, the most suggestions shown, the word typed and
    // whether the popup shows for it.
    struct Case
    {
        int min_chars;
        int max_suggestions;
        QString typed;
        bool shown;
    };
    const std::vector<Case> cases = {
        {1, 0, "a", true}, {3, 0, "al", false}, {3, 0, "alp", true},
        {1, 5, "a", true}, {1, 4, "a", false},  {1, 4, "alpha3", true},
    };
    for ( const Case& c : cases )
    {
        // A new completer and field for each case keep one popup's state out of the next case.
        QCompleter completer(&words);
        HistoryLineEdit edit;
        edit.setWordCompleter(&completer);
        edit.setWordCompleterMinChars(c.min_chars);
        edit.setWordCompleterMaxSuggestions(c.max_suggestions);
        edit.show();
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(completer.popup()->isVisible(), c.shown)
            << c.typed.toStdString() << " with at least " << c.min_chars << " and at most "
            << c.max_suggestions;
    }
}
