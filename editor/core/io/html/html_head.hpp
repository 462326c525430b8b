#pragma once

#include <QByteArray>
#include <QString>

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::io {

class ImportExport;

/**
 * The head of every HTML preview page, from its document type to the end of its head: a box
 * with the id "animation" of the composition's size centred on a checkerboard, titled with
 * the composition's name and the format's name, extra placed last in the head.
 */
QByteArray html_head(ImportExport* format, model::Composition* composition, const QString& extra);

} // namespace kelvane::io
