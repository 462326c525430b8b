#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor/app/application.hpp"

/// The application object of the framework tests: records its start-up hooks and lets a test
/// register settings groups in the settings hook.
class TestApplication : public kelvane::app::Application
{
public:
    using Application::Application;

    static TestApplication* instance()
    {
        return static_cast<TestApplication*>(QCoreApplication::instance());
    }

    std::vector<std::string> calls;
    std::function<void()> settings_hook;

protected:
    void on_initialize() override { calls.push_back("initialize"); }
    void on_initialize_translations() override
    {
        calls.push_back("translations");
        Application::on_initialize_translations();
    }
    void on_initialize_settings() override
    {
        calls.push_back("settings");
        if ( settings_hook )
            settings_hook();
    }
};
