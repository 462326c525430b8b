#pragma once

#include <QApplication>

#include "editor/app/application_core.hpp"

namespace kelvane::app {

/// The application logic on a QApplication, for programs and tests that show widgets.
class Application : public QtApplicationWith<QApplication, ApplicationCore>
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    ~Application() override;

    /// The running application object, or null when there is none (or another kind: the
    /// editor's own is no Application; ApplicationCore::instance() gives the logic of any).
    static Application* instance()
    {
        return dynamic_cast<Application*>(ApplicationCore::instance());
    }

Q_SIGNALS:
    /// Declared on the framework's meta-object for whoever builds on it; nothing here emits
    /// or follows it: the editor's icons change through its icon theme setting and the palette.
    void icon_theme_changed(const QString& theme_name);
};

} // namespace kelvane::app
