#pragma once

#include <QLineEdit>
#include <QStringList>

class QCompleter;

/**
 * A one-line input with a shell-like history: Enter records the line and hands it on, Up,
 * Down and the wheel walk through earlier lines, and a line being typed survives a trip
 * through the history. It can also complete the word under the cursor from a QCompleter.
 */
class HistoryLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit HistoryLineEdit(QWidget* parent = nullptr);

    void setHistory(const QStringList& history);
    const QStringList& history() const { return history_; }

    /// Not owned; null removes the current one.
    void setWordCompleter(QCompleter* completer);
    void setWordCompleterPrefix(const QString& prefix) { word_completer_prefix = prefix; }
    void setWordCompleterMinChars(int min_chars) { word_completer_min_chars = min_chars; }
    void setWordCompleterMaxSuggestions(int max) { word_completer_max_suggestions = max; }

    int word_start() const;
    QString current_word() const;

    void next_line();
    void previous_line();

public Q_SLOTS:
    void execute();
    void autocomplete(const QString& completion);

Q_SIGNALS:
    void lineExecuted(const QString& line);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show_completions();

    int history_index = 0;
    QStringList history_;
    QString typed_line;
    QCompleter* word_completer = nullptr;
    QString word_completer_prefix;
    int word_completer_min_chars = 1;
    int word_completer_max_suggestions = 0;
};
