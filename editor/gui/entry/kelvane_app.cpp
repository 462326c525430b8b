/*
 * Builds and destroys the windowed application object, whose logic KelvaneAppCore holds.
 */
#include "editor/gui/entry/kelvane_app.hpp"

namespace kelvane::gui {

KelvaneApp::KelvaneApp(int& argc, char** argv) : QtApplicationWith(argc, argv) {}

KelvaneApp::~KelvaneApp() = default;

} // namespace kelvane::gui
