/*
 * Runs the command base classes and the macro guard through small commands that leave a trace: one
 * kind writes each redo and undo to a journal, the other adds to a shared integer. Some tests push
 * onto a real document's undo stack, where a push also runs redo; others call redo and undo
 * directly. The expected journals fix both how often a command runs and in what order. Merging is
 * judged by the stack's count together with the integer.
 */
#include <gtest/gtest.h>

#include "editor/core/command/base.hpp"
#include "editor/core/command/reordered_undo_command.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/document/document.hpp"

using namespace kelvane;

namespace {

/// Appends its tag to a journal on redo and undo.
class Step : public QUndoCommand
{
public:
    Step(QStringList& journal, const QString& tag, QUndoCommand* parent = nullptr)
        : QUndoCommand(tag, parent), journal(journal), tag(tag)
    {}
    void redo() override { journal << "redo " + tag; }
    void undo() override { journal << "undo " + tag; }

private:
    // Held by reference, so the test's list must exist whenever redo or undo runs.
    QStringList& journal;
    QString tag;
};

// Self is the concrete subclass, handed on to MergeableCommand so that merge_with receives the
// same type and can read its delta.
template <class Self>
class Counter : public command::MergeableCommand<command::SetMultipleAnimatedId, Self>
{
public:
    Counter(int& value, int delta, bool commit)
        : command::MergeableCommand<command::SetMultipleAnimatedId, Self>("count", commit),
          value(value), delta(delta)
    {}
    void redo() override { value += delta; }
    void undo() override { value -= delta; }
    // The stack has already run redo on the other command, so value is current and only delta
    // grows. Merging 1, 2 and 4 leaves a delta of 7, which one undo takes off.
    bool merge_with(const Self& other)
    {
        delta += other.delta;
        return true;
    }

private:
    int& value;
    int delta;
};

class CounterA : public Counter<CounterA>
{
    using Counter::Counter;
};
// Same id and behaviour as CounterA; the type alone differs, which is what the merge check has to
// notice.
class CounterB : public Counter<CounterB>
{
    using Counter::Counter;
};

// The children act while being built, and their parent owns them. The redo that comes with the
// push must therefore not run them again.
class Composite : public command::detail::RedoInCtor
{
public:
    Composite(QStringList& journal) : RedoInCtor("composite")
    {
        (new Step(journal, "first", this))->redo();
        (new Step(journal, "second", this))->redo();
    }
};

class Deferred : public command::DeferredCommandBase
{
public:
    Deferred(QStringList& journal, bool with_action) : DeferredCommandBase("deferred")
    {
        if ( with_action )
            action = std::make_unique<Step>(journal, "action");
    }
};

} // namespace

TEST(CommandFoundations, MergeChainsAndCommit)
{
    model::Document document;
    int value = 0;
    document.push_command(new CounterA(value, 1, false));
    document.push_command(new CounterA(value, 2, false));
    // A committing step still joins the open one; it closes the entry for whatever follows, so the
    // 8 below gets its own.
    document.push_command(new CounterA(value, 4, true));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(document.undo_stack().count(), 1);
    document.push_command(new CounterA(value, 8, false));
    EXPECT_EQ(document.undo_stack().count(), 2);
    // The first undo takes 15 to 7, the second 7 to 0.
    document.undo();
    document.undo();
    EXPECT_EQ(value, 0);
    document.redo();
    EXPECT_EQ(value, 7);
}

TEST(CommandFoundations, SameIdOtherClassNeverMerges)
{
    model::Document document;
    int value = 0;
    document.push_command(new CounterA(value, 1, false));
    document.push_command(new CounterB(value, 1, false));
    EXPECT_EQ(document.undo_stack().count(), 2);
    EXPECT_EQ(value, 2);
}

TEST(CommandFoundations, RedoInCtorRunsItsChildrenOnce)
{
    model::Document document;
    QStringList journal;
    document.push_command(new Composite(journal));
    EXPECT_EQ(journal, (QStringList{"redo first", "redo second"}));
    // Children are undone last to first and redone first to last.
    document.undo();
    document.redo();
    EXPECT_EQ(journal, (QStringList{"redo first", "redo second", "undo second", "undo first",
                                    "redo first", "redo second"}));
}

TEST(CommandFoundations, DeferredCommandWithAndWithoutAction)
{
    QStringList journal;
    Deferred empty(journal, false);
    EXPECT_FALSE(empty.has_action());
    empty.redo();
    empty.undo();
    EXPECT_TRUE(journal.isEmpty());

    Deferred full(journal, true);
    EXPECT_TRUE(full.has_action());
    full.redo();
    full.undo();
    EXPECT_EQ(journal, (QStringList{"redo action", "undo action"}));
}

TEST(CommandFoundations, UndoMacroGuard)
{
    model::Document document;
    QStringList journal;
    {
        command::UndoMacroGuard idle("Nothing", &document, false);
    }
    // Even an empty macro would add an entry, so 0 shows that none was opened.
    EXPECT_EQ(document.undo_stack().count(), 0);

    {
        command::UndoMacroGuard guard("Draw", &document);
        document.push_command(new Step(journal, "a"));
        document.push_command(new Step(journal, "b"));
        guard.finish();
        // Neither this call nor the destructor may end the macro again.
        guard.finish();
    }
    ASSERT_EQ(document.undo_stack().count(), 1);
    EXPECT_EQ(document.undo_stack().text(0), "Draw");
    document.undo();
    // Skips the two redo entries written by the pushes.
    EXPECT_EQ(journal.mid(2), (QStringList{"undo b", "undo a"}));

    // start() right before the first push; a second start() after finish() opens another macro
    command::UndoMacroGuard late("Late", &document, false);
    late.start();
    // Ignored while a macro is open; otherwise one finish() would leave the outer macro unclosed.
    late.start();
    document.push_command(new Step(journal, "c"));
    late.finish();
    late.start();
    document.push_command(new Step(journal, "d"));
    late.finish();
    // "Draw" was undone, so opening the first "Late" discarded it; the two entries are both
    // "Late".
    EXPECT_EQ(document.undo_stack().count(), 2);
    EXPECT_EQ(document.undo_stack().text(1), "Late");
}

TEST(CommandFoundations, ReorderedUndoCommand)
{
    QStringList journal;
    command::ReorderedUndoCommand command("reordered");
    // The two numbers are the positions for redo and undo. Redo sorts -2, -1, 0 into third,
    // second, first; undo sorts 0, 1, 2 into first, second, third.
    command.add_command(std::make_unique<Step>(journal, "first"), 0, 0);
    command.add_command(std::make_unique<Step>(journal, "second"), -1, 1);
    command.add_command(std::make_unique<Step>(journal, "third"), -2, 2);
    // An index already in use is refused instead of leaking or running a command twice.
    command.add_command(std::make_unique<Step>(journal, "dup"), 0, 5);
    command.redo();
    command.undo();
    EXPECT_EQ(journal, (QStringList{"redo third", "redo second", "redo first", "undo first",
                                    "undo second", "undo third"}));
    EXPECT_EQ(command.text(), "reordered");
}

TEST(CommandFoundations, TimesInTitlesUseTheShortestForm)
{
    EXPECT_EQ(command::time_text(30), "30");
    EXPECT_EQ(command::time_text(12.5), "12.5");
    // Six significant digits, Qt's default, would give 1.23457e+06.
    EXPECT_EQ(command::time_text(1234567), "1234567");
    EXPECT_EQ(command::time_text(0.1), "0.1");
}
