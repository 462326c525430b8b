/*
 * Builds the widget application by passing the command line to QtApplicationWith.
 */
#include "editor/app/application.hpp"

namespace kelvane::app {

Application::Application(int& argc, char** argv) : QtApplicationWith(argc, argv) {}

Application::~Application() = default;

} // namespace kelvane::app
