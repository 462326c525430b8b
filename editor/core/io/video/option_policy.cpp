/*
 * Judges an option by fragments of its lower-cased name first, and looks at the value only for the
 * two flag options.
 */
#include "editor/core/io/video/option_policy.hpp"

#include <QStringList>

namespace kelvane::av {

bool reaches_other_files(const QString& key, const QString& value)
{
    static const QStringList key_parts = {
        QStringLiteral("file"), QStringLiteral("stats"), QStringLiteral("params"),
        QStringLiteral("opts"), QStringLiteral("pass"),  QStringLiteral("log"),
        QStringLiteral("dump"), QStringLiteral("url"),   QStringLiteral("path"),
    };
    const QString lower_key = key.toLower();
    for ( const QString& part : key_parts )
        if ( lower_key.contains(part) )
            return true;

    // These names hold none of the fragments, so the value decides: "+cgop" passes, "+pass1" is
    // refused.
    if ( lower_key == QLatin1String("flags") || lower_key == QLatin1String("flags2") )
        return value.contains(QLatin1String("pass"), Qt::CaseInsensitive);
    return false;
}

} // namespace kelvane::av
