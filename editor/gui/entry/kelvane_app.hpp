#pragma once

#include <QApplication>

#include "editor/gui/entry/kelvane_app_core.hpp"

namespace kelvane::gui {

/// The editor's application object when it shows its window: the logic on a QApplication.
class KelvaneApp : public app::QtApplicationWith<QApplication, KelvaneAppCore>
{
public:
    KelvaneApp(int& argc, char** argv);
    ~KelvaneApp() override;

    static KelvaneAppCore* instance() { return KelvaneAppCore::instance(); }
};

} // namespace kelvane::gui
