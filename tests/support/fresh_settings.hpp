#pragma once

// Tests that share one process start each case from the settings' defaults: whatever the
// case before stored (tool choices, recent files) would otherwise decide the next one.

#include <QSettings>
#include <QTemporaryFile>

#include "editor/app/settings/custom_settings_group_base.hpp"
#include "editor/app/settings/settings.hpp"

namespace kelvane::test_settings {

/// Puts every key of the registered group `slug` back to its default.
inline void reset_group(const QString& slug)
{
    QTemporaryFile empty;
    if ( !empty.open() )
        return;
    QSettings file(empty.fileName(), QSettings::IniFormat);
    file.beginGroup(slug);
    for ( const auto& group : app::settings::Settings::instance() )
        if ( group->slug() == slug )
            group->load(file);
    file.endGroup();
}

} // namespace kelvane::test_settings
