/*
 * Lets a test put a made-up import and export format into the global registry and take it out
 * again at the end of a scope. The holder creates and registers the format, and dialogs then find
 * it through the registry. Tests reach through the holder to set the options and the warning
 * callback, which are read at each request and so can be set after registration.
 */
#pragma once

#include <functional>

#include <QByteArray>
#include <QStringList>

#include "editor/core/io/io_registry.hpp"

namespace kelvane::gui::test {

/// A format whose names, extensions, priority and options a test chooses.
class TestFormat : public io::ImportExport
{
public:
    TestFormat(QString slug, QStringList extensions, int priority = 0, bool opens = true,
               bool saves = true)
        : slug_(std::move(slug)), extensions_(std::move(extensions)), priority_(priority),
          opens(opens), saves(saves)
    {}

    QString name() const override { return "Test " + slug_; }
    QString slug() const override { return slug_; }
    QStringList extensions() const override { return extensions_; }
    bool can_open() const override { return opens; }
    bool can_save() const override { return saves; }
    int priority() const override { return priority_; }

    std::unique_ptr<app::settings::SettingsGroup> open_settings() const override
    {
        // Without settings the group is null, which options_dialog() takes as nothing to ask.
        if ( settings.empty() )
            return {};
        return std::make_unique<app::settings::SettingsGroup>(settings);
    }

    std::unique_ptr<app::settings::SettingsGroup> save_settings(model::Composition*) const override
    {
        return open_settings();
    }

    QString save_warning(model::Composition*, const QVariantMap& values) const override
    {
        // Calling an empty std::function throws, so an unset callback is answered with an empty
        // text, meaning no warning.
        return warn ? warn(values) : QString();
    }

    std::vector<app::settings::Setting> settings;
    /// What saving with the values would warn of.
    std::function<QString(const QVariantMap&)> warn;

private:
    QString slug_;
    QStringList extensions_;
    int priority_;
    bool opens;
    bool saves;
};

/// Registers a format for the life of the holder.
class RegisteredFormat
{
public:
    RegisteredFormat(QString slug, QStringList extensions, int priority = 0, bool opens = true,
                     bool saves = true)
    {
        // The registry receives ownership, and the holder keeps a plain pointer for setting the
        // format up and unregistering it. The cast holds because the object is created as a
        // TestFormat right here.
        format = static_cast<TestFormat*>(
            io::IoRegistry::instance().register_object(std::make_unique<TestFormat>(
                std::move(slug), std::move(extensions), priority, opens, saves)));
    }
    ~RegisteredFormat() { io::IoRegistry::instance().unregister(format); }
    // A copy would unregister the same format a second time.
    RegisteredFormat(const RegisteredFormat&) = delete;
    RegisteredFormat& operator=(const RegisteredFormat&) = delete;

    TestFormat* operator->() const { return format; }
    TestFormat* get() const { return format; }

private:
    TestFormat* format;
};

} // namespace kelvane::gui::test
