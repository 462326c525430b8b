#pragma once

#include <vector>

#include <QIcon>

#include "editor/app/settings/custom_settings_group_base.hpp"

namespace kelvane::io::mime {
class MimeSerializer;
} // namespace kelvane::io::mime

namespace kelvane::gui::settings {

/// Which clipboard forms copy writes and paste tries, in the order they are used.
class ClipboardSettings : public app::settings::CustomSettingsGroupBase
{
public:
    struct MimeSettings
    {
        QString slug;
        /// Shown when the build has no serializer of this slug.
        QString fallback_name;
        io::mime::MimeSerializer* serializer = nullptr;
        bool enabled = true;
        /// The theme's icon of that name; the program's logo when empty.
        QString icon_name;

        QString name() const;
        /// Made when the settings page is, not with the table: every run loads the table, and
        /// looking icons up in the themes is a good part of a small conversion's start.
        QIcon icon() const;
    };

    QString slug() const override { return QStringLiteral("clipboard"); }
    QString label() const override;
    QIcon icon() const override;
    void load(QSettings& settings) override;
    void save(QSettings& settings) override;
    /// The settings page, made by the widgets' code.
    QWidget* make_page(QWidget* parent);

    /// The native form is always written and tried first.
    static const QString native_slug;

    static std::vector<MimeSettings>& mime_types();
    /// The serializers of the enabled rows, in table order.
    static std::vector<io::mime::MimeSerializer*> enabled_serializers();
};

} // namespace kelvane::gui::settings
