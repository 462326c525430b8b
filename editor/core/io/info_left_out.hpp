#pragma once

#include <QCoreApplication>

#include "editor/core/io/left_out.hpp"
#include "editor/core/model/document/document.hpp"

namespace kelvane::io {

/// Tells once that the document's author, description and keywords stay out of a format that
/// has no place for them; a document without any is told nothing.
inline void tell_info_left_out(LeftOut& left_out, model::Document* document)
{
    if ( !document )
        return;
    const model::Document::DocumentInfo& info = document->info();
    if ( info.author.isEmpty() && info.description.isEmpty() && info.keywords.isEmpty() )
        return;
    left_out.tell(QCoreApplication::translate(
        "QObject", "The document's author, description and keywords are not exported: the "
                   "format has no place for them"));
}

} // namespace kelvane::io
