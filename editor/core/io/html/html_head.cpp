/*
 * Fills a fixed page template with a composition's size and names and returns it as UTF-8, the
 * charset the page declares. The text stops after the closing head tag, so the caller has to add
 * the body and close the html element. Both pointers must be non-null.
 */
#include "editor/core/io/html/html_head.hpp"

#include "editor/core/io/base.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::io {

QByteArray html_head(ImportExport* format, model::Composition* composition, const QString& extra)
{
    // Each arg call replaces the lowest-numbered marker left, so the calls follow the numbers, not
    // the places in the text: the width fills %1 although %4 stands earlier, in the title. A %
    // with no digit after it, as in 100%;, stays as it is.
    return QStringLiteral(
               "<!DOCTYPE html>\n"
               "<html>\n"
               "<head>\n"
               "    <meta charset=\"utf-8\" />\n"
               "    <title>%4: %5</title>\n"
               "    <style>\n"
               "        html, body { width: 100%; height: 100%; margin: 0; }\n"
               "        body { display: flex; }\n"
               "        #animation { width: %1px; height: %2px; margin: auto;\n"
               "            background-color: white;\n"
               "            background-size: 64px 64px;\n"
               "            background-image:\n"
               "                linear-gradient(to right, rgba(0, 0, 0, .3) 50%, transparent "
               "50%),\n"
               "                linear-gradient(to bottom, rgba(0, 0, 0, .3) 50%, transparent "
               "50%),\n"
               "                linear-gradient(to bottom, white 50%, transparent 50%),\n"
               "                linear-gradient(to right, transparent 50%, rgba(0, 0, 0, .5) "
               "50%);\n"
               "        }\n"
               "    </style>\n"
               "    %3\n"
               "</head>\n")
        .arg(composition->width.get())
        .arg(composition->height.get())
        .arg(extra)
        .arg(composition->object_name().toHtmlEscaped())
        .arg(format->name())
        .toUtf8();
}

} // namespace kelvane::io
