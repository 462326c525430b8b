/*
 * Moves a position through a list of earlier lines and completes the word before the cursor.
 * history_index runs from 0, the oldest line, to history_.size(), which stands for the line being
 * typed. Key presses go first to the history, then to an open completion popup, then to QLineEdit,
 * after which the completions are refreshed.
 */
#include "editor/gui/settings/history_line_edit.hpp"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

HistoryLineEdit::HistoryLineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::returnPressed, this, &HistoryLineEdit::execute);
}

void HistoryLineEdit::setHistory(const QStringList& history)
{
    history_ = history;
    history_index = history_.size();
}

void HistoryLineEdit::execute()
{
    QString line = text();
    // Only a repeat of the newest entry is dropped. Either way history_.back() equals the line, so
    // it can still be emitted after the field is cleared.
    if ( history_.isEmpty() || history_.back() != line )
        history_.push_back(line);
    history_index = history_.size();
    setText(QString());
    Q_EMIT lineExecuted(history_.back());
}

void HistoryLineEdit::previous_line()
{
    if ( history_.isEmpty() )
        return;

    QString current = text();
    // Keeps text that is not simply a history entry on show. The size test must come first, as
    // history_index may be one past the last entry. With history a, b and x typed, Up stores x and
    // shows b; Down then brings x back.
    if ( !current.isEmpty() &&
         (history_index == history_.size() || current != history_[history_index]) )
        typed_line = current;

    if ( history_index > 0 )
        history_index--;
    setText(history_[history_index]);
}

void HistoryLineEdit::next_line()
{
    if ( history_.isEmpty() )
        return;

    history_index++;
    if ( history_index < history_.size() )
    {
        setText(history_[history_index]);
        return;
    }
    setText(typed_line);
    typed_line.clear();
    history_index = history_.size();
}

void HistoryLineEdit::wheelEvent(QWheelEvent* event)
{
    if ( event->angleDelta().y() > 0 )
        previous_line();
    else
        next_line();
}

void HistoryLineEdit::keyPressEvent(QKeyEvent* event)
{
    if ( event->key() == Qt::Key_Up )
    {
        previous_line();
        return;
    }
    if ( event->key() == Qt::Key_Down )
    {
        next_line();
        return;
    }

    if ( word_completer && word_completer->popup() && word_completer->popup()->isVisible() )
    {
        switch ( event->key() )
        {
            // These keys stop here, so Return closes the popup without executing the line.
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_F4:
            case Qt::Key_Select:
                word_completer->popup()->hide();
                return;
            default:
                break;
        }
    }

    // The base class goes first, so the completions are worked out from the text and cursor the
    // key leaves behind.
    QLineEdit::keyPressEvent(event);

    if ( word_completer )
        show_completions();
}

void HistoryLineEdit::show_completions()
{
    QString word = current_word();
    word_completer->setCompletionPrefix(word);
    int count = word_completer->completionCount();
    // A maximum of 0 means no limit.
    if ( word.size() < word_completer_min_chars || count == 0 ||
         (word_completer_max_suggestions > 0 && count > word_completer_max_suggestions) )
    {
        word_completer->popup()->hide();
        return;
    }

    // The popup opens under the start of the word, so the cursor visits it briefly.
    int selection_start = selectionStart();
    // Moving the cursor drops the selection, so it is saved and rebuilt. A negative length puts
    // the cursor back at the front: for characters 2 to 5 with the cursor at 2, the call is
    // setSelection(5, -3).
    int selection_length = selectedText().size();
    int cursor = cursorPosition();
    setCursorPosition(word_start());
    QRect rect = cursorRect();
    setCursorPosition(cursor);
    if ( selection_start != -1 )
    {
        if ( cursor == selection_start )
            setSelection(selection_start + selection_length, -selection_length);
        else
            setSelection(selection_start, selection_length);
    }
    rect.setWidth(word_completer->popup()->sizeHintForColumn(0) +
                  word_completer->popup()->verticalScrollBar()->sizeHint().width());
    word_completer->complete(rect);
}

// The completer is held by a plain pointer, so pass null here before deleting it.
void HistoryLineEdit::setWordCompleter(QCompleter* completer)
{
    if ( word_completer )
    {
        word_completer->disconnect(this);
        word_completer->setWidget(nullptr);
    }
    word_completer = completer;
    if ( word_completer )
    {
        connect(word_completer, qOverload<const QString&>(&QCompleter::activated), this,
                &HistoryLineEdit::autocomplete);
        connect(word_completer, qOverload<const QString&>(&QCompleter::highlighted), this,
                &HistoryLineEdit::autocomplete);
        word_completer->setWidget(this);
    }
}

int HistoryLineEdit::word_start() const
{
    QString line = text();
    // With the cursor at the end of "foo ba", the space at 3 gives 4; with no space, -1 + 1 gives
    // 0. At cursor 0 the search would start from -1, which Qt takes as the last character, hence
    // the reset below.
    int start = line.lastIndexOf(QLatin1Char(' '), cursorPosition() - 1) + 1;
    if ( cursorPosition() == 0 )
        start = 0;
    if ( QStringView(line).mid(start).startsWith(word_completer_prefix) )
        start += word_completer_prefix.size();
    return start;
}

QString HistoryLineEdit::current_word() const
{
    int start = word_start();
    return text().mid(start, cursorPosition() - start);
}

void HistoryLineEdit::autocomplete(const QString& completion)
{
    int start = word_start();
    QString line = text();
    // Only the part of the word before the cursor is replaced: "foo ba" completed with "bar"
    // becomes "foo bar", cursor at 7. From there the next highlighted suggestion replaces this
    // one, as long as it holds no space.
    line.replace(start, cursorPosition() - start, completion);
    setText(line);
    setCursorPosition(start + completion.size());
}
