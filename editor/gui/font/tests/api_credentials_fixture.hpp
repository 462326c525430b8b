#pragma once

#include "editor/app/settings/settings.hpp"

namespace kelvane::gui::font::test {

/// Registers the credentials group the web-font model reads (once per process) and sets it.
inline void set_google_fonts_credentials(const QString& url, const QString& token)
{
    using app::settings::Setting;
    static bool registered = false;
    if ( !registered )
    {
        registered = true;
        app::settings::Settings::instance().add_group(
            "api_credentials", "API Credentials", "",
            {
                Setting("Google Fonts/Token", "Token", "", QString()),
                Setting("Google Fonts/URL", "URL", "", QString()),
            });
    }
    app::settings::set("api_credentials", "Google Fonts/Token", token);
    app::settings::set("api_credentials", "Google Fonts/URL", url);
}

} // namespace kelvane::gui::font::test
