#include "editor/gui/entry/kelvane_app_core.hpp"

#include <unistd.h>

#include <QClipboard>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QIconEngine>
#include <QPalette>
#include <QWindow>

#include "editor/app/info/app_info.hpp"
#include "editor/app/log/log_listener.hpp"
#include "editor/app/translation_service.hpp"

namespace kelvane::gui {

namespace {

/**
 * An icon read from its file when first drawn or asked about. The program's logo is the
 * application's icon from the start, but reading it loads the SVG icon plugin and parses the
 * file, which a window-less run, which never shows it, would pay for at each start.
 */
class IconOnFirstUse : public QIconEngine
{
public:
    explicit IconOnFirstUse(QString file) : file_(std::move(file)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("IconOnFirstUse"); }
    QIconEngine* clone() const override { return new IconOnFirstUse(*this); }

private:
    const QIcon& icon()
    {
        if ( !read_ )
        {
            icon_ = QIcon(file_);
            read_ = true;
        }
        return icon_;
    }

    QString file_;
    QIcon icon_;
    bool read_ = false;
};

} // namespace

void install_stderr_listener()
{
    // One listener for the whole process: the window-less modes install it before the
    // application is initialised, and initialisation may run twice in one run.
    static bool installed = false;
    if ( installed )
        return;
    installed = true;
    app::log::Logger::instance().add_listener<app::log::ListenerStderr>();
}

KelvaneAppCore::KelvaneAppCore() = default;

KelvaneAppCore::~KelvaneAppCore() = default;

KelvaneAppCore* KelvaneAppCore::instance()
{
    return dynamic_cast<KelvaneAppCore*>(app::ApplicationCore::instance());
}

KelvaneGuiApp::KelvaneGuiApp(int& argc, char** argv) : QtApplicationWith(argc, argv) {}

KelvaneGuiApp::~KelvaneGuiApp() = default;

app::settings::ShortcutSettings* KelvaneAppCore::shortcuts() const
{
    return shortcuts_;
}

app::log::ListenerStore* KelvaneAppCore::log_store() const
{
    return log_store_;
}

void KelvaneAppCore::set_clipboard_data(QMimeData* data)
{
    QGuiApplication::clipboard()->setMimeData(data);
}

const QMimeData* KelvaneAppCore::get_clipboard_data() const
{
    return QGuiApplication::clipboard()->mimeData();
}

QString KelvaneAppCore::temp_path() const
{
    QDir temp = QDir::temp();
    QString name = AppInfo::instance().slug();
    if ( !temp.exists(name) && !temp.mkdir(name) )
        return {};
    QFileInfo info(temp.filePath(name));
    if ( info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid() )
        return {};
    return info.absoluteFilePath();
}

QString KelvaneAppCore::backup_path(const QString& name) const
{
    return writable_data_path("backup/" + name);
}

namespace {

/// The theme Qt chose for the desktop before the program set its own.
QString& system_icon_theme()
{
    static QString theme = QIcon::themeName();
    return theme;
}

bool theme_installed(const QString& name)
{
    for ( const QString& path : QIcon::themeSearchPaths() )
        if ( QFileInfo::exists(QDir(path).filePath(name + "/index.theme")) )
            return true;
    return false;
}

} // namespace

QString KelvaneAppCore::automatic_icon_theme()
{
    QString theme =
        QGuiApplication::palette().color(QPalette::Button).value() <= 99 ? "icons-dark" : "icons";
    // Without the built-in themes the desktop's icons still beat text-only buttons; with no
    // desktop theme either, the freedesktop base theme.
    if ( !theme_installed(theme) )
        return system_icon_theme().isEmpty() ? QStringLiteral("hicolor") : system_icon_theme();
    return theme;
}

void KelvaneAppCore::application_event(QEvent* event)
{
    if ( event->type() == QEvent::ApplicationPaletteChange )
    {
        QString automatic = automatic_icon_theme();
        QIcon::setFallbackThemeName(automatic);
        QString current = QIcon::themeName();
        if ( current == "icons" || current == "icons-dark" )
            QIcon::setThemeName(automatic);
        else
            set_icon_theme(current);
    }
}

void KelvaneAppCore::on_initialize()
{
    // The data folder, with the backup folder in it, is there before the log file opens in
    // it: on a first run nothing else has made it, and the run's lines would be lost.
    QDir().mkpath(writable_data_path("backup/"));
    // A second initialisation in one run (export then render) keeps the listeners of the
    // first, so every log line is written once.
    if ( !log_store_ )
    {
        auto& logger = app::log::Logger::instance();
        logger.add_listener<app::log::ListenerFile>(writable_data_path("log.txt"));
        install_stderr_listener();
        log_store_ = logger.add_listener<app::log::ListenerStore>();
    }

    if ( shows_windows() )
        initialize_icons();
}

void KelvaneAppCore::initialize_icons()
{
    QGuiApplication::setWindowIcon(QIcon(new IconOnFirstUse(data_file("images/logo.svg"))));
    system_icon_theme();
    QIcon::setThemeSearchPaths(data_paths("icons") + QIcon::themeSearchPaths());
    QIcon::setFallbackSearchPaths(data_paths("images/icons"));
    // Icons a chosen theme lacks come from the built-in one.
    QIcon::setFallbackThemeName(automatic_icon_theme());
}

void KelvaneAppCore::on_initialize_translations()
{
    app::TranslationService::instance().initialize("en_US");
}

void set_language(const QVariant& value)
{
    app::TranslationService::instance().change_lang_code(value.toString());
}

void set_icon_theme(const QVariant& value)
{
    QString theme = value.toString();
    if ( theme.isEmpty() )
        theme = KelvaneAppCore::automatic_icon_theme();
    if ( theme == QIcon::themeName() )
        return;
    QIcon::setThemeName(theme);
    // Icons already on screen would follow the theme only when something else repaints them:
    // each window is told, as the desktop tells it of its own theme changes.
    for ( QWindow* window : QGuiApplication::topLevelWindows() )
    {
        QEvent change(QEvent::ThemeChange);
        QCoreApplication::sendEvent(window, &change);
    }
}

QVariantMap avail_languages()
{
    QVariantMap choices;
    const auto& languages = app::TranslationService::instance().available_languages();
    for ( auto it = languages.begin(); it != languages.end(); ++it )
        choices[it.key()] = it.value();
    return choices;
}

QVariantMap avail_icon_themes()
{
    QVariantMap choices;
    choices[QCoreApplication::translate("Settings", "Kelvane Default")] = QString();
    for ( const QString& search_path : QIcon::themeSearchPaths() )
    {
        QDir dir(search_path);
        for ( const QString& sub :
              dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted) )
            if ( dir.exists(sub + "/index.theme") )
                choices[sub] = sub;
    }
    return choices;
}

} // namespace kelvane::gui
