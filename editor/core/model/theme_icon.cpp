#include "theme_icon.hpp"

#include <QHash>

namespace kelvane::model {

const QIcon& theme_icon(const QString& name)
{
    static QString theme;
    static QHash<QString, QIcon> icons;
    // The user may pick another theme while the program runs.
    if ( const QString current = QIcon::themeName(); current != theme )
    {
        icons.clear();
        theme = current;
    }
    auto found = icons.find(name);
    if ( found == icons.end() )
        found = icons.insert(name, QIcon::fromTheme(name));
    return *found;
}

} // namespace kelvane::model
