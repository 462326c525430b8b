#pragma once

#include <QString>

namespace kelvane::model {
class Document;
} // namespace kelvane::model

namespace kelvane::command {

/**
 * Opens an undo macro on a document's stack at most once and closes it on finish() or
 * destruction; commands pushed meanwhile make one undo step.
 */
class UndoMacroGuard
{
public:
    UndoMacroGuard(const QString& name, model::Document* document, bool start_macro = true);
    ~UndoMacroGuard();

    UndoMacroGuard(const UndoMacroGuard&) = delete;
    UndoMacroGuard& operator=(const UndoMacroGuard&) = delete;

    void start();
    void finish();

private:
    QString name;
    model::Document* document;
    bool started = false;
};

} // namespace kelvane::command
