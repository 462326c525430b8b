#pragma once

// For the main() of tests that run a whole application object: the offscreen platform unless
// the environment names another, and data, configuration and runtime folders inside a folder
// private to the run, so that no test reads or writes the user's own.
#include <cstdlib>

#include <QByteArray>
#include <QString>

namespace kelvane::test {

/// shared_data is the folder name below root that stands in for the system's shared data
/// folders; empty keeps the system's (icon themes and the like live there).
inline void use_private_environment(const QString& root, const QString& shared_data = {})
{
    if ( !std::getenv("QT_QPA_PLATFORM") )
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto set = [&root](const char* name, const QString& sub) {
        setenv(name, (sub.isEmpty() ? root : root + "/" + sub).toUtf8().constData(), 1);
    };
    set("XDG_DATA_HOME", QStringLiteral("data"));
    set("XDG_CONFIG_HOME", QStringLiteral("config"));
    set("XDG_RUNTIME_DIR", {});
    if ( !shared_data.isEmpty() )
        set("XDG_DATA_DIRS", shared_data);
}

} // namespace kelvane::test
