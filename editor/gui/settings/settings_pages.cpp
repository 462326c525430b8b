// The widget side of the editor's own settings groups: their pages, and the toolbar sizes
// applied to the open windows.
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolBar>
#include <QVBoxLayout>

#include "editor/gui/settings/api_credentials.hpp"
#include "editor/gui/settings/clipboard_settings.hpp"
#include "editor/gui/settings/plugin_settings_group.hpp"
#include "editor/gui/settings/plugin_settings_widget.hpp"
#include "editor/gui/settings/toolbar_settings_group.hpp"
#include "editor/gui/settings/toolbar_settings_widget.hpp"

namespace kelvane::gui::settings {

namespace {

using app::settings::register_settings_page;

// Registration happens as a side effect of initialising this constant. The first two pages are
// widgets built without the group, while the last two are built by the group itself and edit its
// values directly.
const bool registered = [] {
    register_settings_page<ToolbarSettingsGroup>(
        [](ToolbarSettingsGroup&, QWidget* parent) -> QWidget* {
            return new ToolbarSettingsWidget(parent);
        });
    register_settings_page<PluginSettingsGroup>(
        [](PluginSettingsGroup&, QWidget* parent) -> QWidget* {
            return new PluginSettingsWidget(parent);
        });
    register_settings_page<ClipboardSettings>(
        [](ClipboardSettings& group, QWidget* parent) { return group.make_page(parent); });
    register_settings_page<ApiCredentials>(
        [](ApiCredentials& group, QWidget* parent) { return group.make_page(parent); });
    return true;
}();

} // namespace

// Reaches the main windows open at the time of the call; a window created later keeps its own
// sizes until the next call.
void ToolbarSettingsGroup::apply()
{
    for ( QWidget* widget : QApplication::topLevelWidgets() )
    {
        auto window = qobject_cast<QMainWindow*>(widget);
        if ( !window )
            continue;
        window->setIconSize(QSize(icon_size_extent, icon_size_extent));
        window->setToolButtonStyle(Qt::ToolButtonStyle(button_style));
        // The tools bar has its own size, which replaces the one it would take from the window.
        // With extents of 24 and 32, the window is set to 24 and this bar to 32.
        if ( auto tools = window->findChild<QToolBar*>(QStringLiteral("toolbar_tools")) )
            tools->setIconSize(QSize(tool_icon_size_extent, tool_icon_size_extent));
    }
}

QWidget* ClipboardSettings::make_page(QWidget* parent)
{
    auto page = new QWidget(parent);
    auto layout = new QVBoxLayout(page);
    for ( auto& row : mime_types() )
    {
        auto box = new QCheckBox(row.name(), page);
        box->setCheckable(true);
        box->setChecked(row.enabled);
        box->setIcon(row.icon());
        layout->addWidget(box);
        // The native format's box shows its state but cannot be changed. The other boxes write
        // straight into their row through a reference, so the rows must stay in place for as long
        // as the page exists.
        if ( row.slug == native_slug )
            box->setEnabled(false);
        else
            QObject::connect(box, &QCheckBox::clicked, box,
                             [&row](bool checked) { row.enabled = checked; });
    }
    layout->addStretch();
    return page;
}

QWidget* ApiCredentials::make_page(QWidget* parent)
{
    auto page = new QWidget(parent);
    auto layout = new QVBoxLayout(page);

    // Has to come before the fields are built, because they copy their initial text from the
    // credentials' values.
    read_stored_values();
    if ( !protected_storage() )
    {
        auto notice = new QLabel(
            QObject::tr(
                "No keyring is available: these credentials are stored in the settings file."),
            page);
        notice->setObjectName(QStringLiteral("label_storage_notice"));
        notice->setWordWrap(true);
        layout->addWidget(notice);
    }

    for ( auto& [api_name, api] : apis )
    {
        auto box = new QGroupBox(api_name, page);
        auto form = new QFormLayout(box);
        for ( auto& credential : api.credentials )
        {
            auto edit = new QLineEdit(credential.value, box);
            edit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
            // Edits go into the group's memory with each change of the text, and nothing is
            // written to storage here. The credential is held by reference, so the group must
            // outlive the page and its lists must not be rebuilt meanwhile.
            QObject::connect(edit, &QLineEdit::textChanged, edit,
                             [&credential](const QString& text) { credential.value = text; });
            form->addRow(credential.name, edit);
        }
        if ( api.help_url.isValid() )
        {
            auto help = new QPushButton(QIcon::fromTheme(QStringLiteral("internet-web-browser")),
                                        QObject::tr("Information"), box);
            // Lambdas cannot capture a structured binding before C++20, so this named reference is
            // captured instead. It refers to the URL inside the group, not to a copy.
            const QUrl& url = api.help_url;
            QObject::connect(help, &QPushButton::clicked, help,
                             [&url] { QDesktopServices::openUrl(url); });
            form->addRow(help);
        }
        layout->addWidget(box);
    }
    // Takes up the spare height, so the boxes stay together at the top.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return page;
}

} // namespace kelvane::gui::settings
