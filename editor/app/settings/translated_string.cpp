/*
 * Translates the source anew on each call, so a change of language needs no new string.
 */
#include "editor/app/settings/translated_string.hpp"

#include <QCoreApplication>

namespace kelvane::app::utils {

QString TranslatedString::translated() const
{
    if ( source && *source )
        return QCoreApplication::translate("Settings", source);
    return text;
}

} // namespace kelvane::app::utils
