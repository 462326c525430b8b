/*
 * Pairs each beginMacro on a document's undo stack with one endMacro through a single flag, so
 * repeated calls and the destructor are harmless.
 */
#include "editor/core/command/undo_macro_guard.hpp"

#include "editor/core/model/document/document.hpp"

namespace kelvane::command {

UndoMacroGuard::UndoMacroGuard(const QString& name, model::Document* document, bool start_macro)
    : name(name), document(document)
{
    if ( start_macro )
        start();
}

UndoMacroGuard::~UndoMacroGuard()
{
    finish();
}

void UndoMacroGuard::start()
{
    if ( started || !document )
        return;
    started = true;
    document->undo_stack().beginMacro(name);
}

void UndoMacroGuard::finish()
{
    if ( !started )
        return;
    // Cleared so that a later start() can open another macro.
    started = false;
    document->undo_stack().endMacro();
}

} // namespace kelvane::command
