// The debug menu of the window built with --debug: model dumps and signal tracing, timeline
// and scene state, screenshots, source views of the document, the clipboard and the fonts.
#include <QCursor>
#include <QDebug>
#include <QDesktopServices>
#include <QDockWidget>
#include <QDomDocument>
#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QMenu>
#include <QPixmap>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QToolBar>
#include <QUrl>

#include <QBuffer>
#include <QCborValue>

#include "editor/app/model_debug.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/io/lottie/lottie_format.hpp"
#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/io/rive/rive_format.hpp"
#include "editor/core/model/assets/custom_font_database.hpp"
#include "editor/core/utils/gzip.hpp"
#include "editor/gui/dialogs/clipboard_inspector.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/gui/item_models/comp_filter_model.hpp"
#include "editor/gui/item_models/layer_view.hpp"
#include "editor/gui/item_models/property_model_full.hpp"
#include "editor/gui/timeline/compound_timeline_widget.hpp"
#include "editor/gui/timeline/timeline_widget.hpp"
#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

namespace {

/// The application's temporary folder, or the system's when the application has none.
QString debug_temp_base()
{
    QString base = KelvaneApp::instance() ? KelvaneApp::instance()->temp_path() : QString();
    return base.isEmpty() ? QDir::tempPath() : base;
}

/// A new temporary file of the debug views, kept after it is closed; null when none can be made.
std::unique_ptr<QTemporaryFile> debug_temp_file(const QString& suffix)
{
    // QTemporaryFile swaps the six X's for characters that make the name unique and leaves the
    // rest alone, so the suffix survives as a real extension: "json" gives something like
    // "ab12cd.json", and the desktop can pick a viewer by it.
    auto file = std::make_unique<QTemporaryFile>(debug_temp_base() + "/XXXXXX." + suffix);
    // The callers hold the file in a local pointer, so with automatic removal it would vanish when
    // they return, perhaps before the desktop's viewer has read it.
    file->setAutoRemove(false);
    // Opening is what creates the file and settles its name, so fileName() is of use to the
    // callers only after this has succeeded.
    if ( !file->open() )
        return {};
    return file;
}

// Returns the path of a new file holding the indented JSON, or an empty string when no file could
// be made, which open_file() ignores. The text is flushed when `file` is destroyed on return, so
// the content is complete before a caller opens the path.
QString pretty_json(const QJsonDocument& doc)
{
    auto file = debug_temp_file("json");
    if ( !file )
        return {};
    file->write(doc.toJson(QJsonDocument::Indented));
    return file->fileName();
}

void open_file(const QString& filename)
{
    // An empty name is how the helpers above report failure. fromLocalFile() matters for paths
    // with characters such as "#", which would be read as URL syntax otherwise.
    if ( !filename.isEmpty() )
        QDesktopServices::openUrl(QUrl::fromLocalFile(filename));
}

void json_to_pretty_temp(const QJsonDocument& doc)
{
    open_file(pretty_json(doc));
}

/// The file name a screenshot of `widget` gets: its object name after the first "_".
QString screenshot_name(const QWidget* widget)
{
    QString name = widget->objectName();
    // Only the first underscore counts: "menu_new_layer" becomes "new_layer.png", while a name
    // without one, such as "toolbar", is kept whole as "toolbar.png".
    int underscore = name.indexOf('_');
    if ( underscore != -1 )
        name = name.mid(underscore + 1);
    return name + ".png";
}

void screenshot_widget(const QString& prefix, QWidget* widget)
{
    // Shown before it is measured: showing applies pending layout and resize work, so size() below
    // is the size the widget really takes.
    widget->show();
    QPixmap pic(widget->size());
    // A new pixmap has undefined content, so the window background has to be drawn under the
    // widget; DrawChildren brings in the nested widgets.
    widget->render(&pic, {}, {}, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // The prefix is joined as plain text, so it must end in "/", as debug_screenshot_folder()
    // makes it. An earlier picture of the same name is overwritten.
    pic.save(prefix + screenshot_name(widget));
}

/// The indented XML of an SVG file's bytes, gunzipped first when compressed.
QByteArray pretty_svg(QByteArray data)
{
    if ( utils::gzip::is_compressed(data) )
    {
        QByteArray plain;
        utils::gzip::decompress(data, plain, [](const QString&) {});
        data = plain;
    }
    // Parsing and writing the document again is what lays it out, with four spaces for each level
    // of nesting.
    QDomDocument dom;
    dom.setContent(data);
    return dom.toByteArray(4);
}

QJsonDocument parse_json(const QByteArray& data)
{
    return QJsonDocument::fromJson(data);
}

// Shows the file on disk, so edits made since the last save don't appear; the "Current" entries of
// the menu serialise the live document instead. The format's slug decides how the bytes become
// readable text, and without a format nothing is opened.
void view_pretty(const io::Options& options)
{
    if ( !options.format )
        return;
    QFile file(options.filename);
    if ( !file.open(QIODevice::ReadOnly) )
        return;
    QByteArray data = file.readAll();
    QString slug = options.format->slug();

    if ( slug == "lottie" || slug == "kelvane" )
    {
        open_file(pretty_json(parse_json(data)));
    }
    else if ( slug == "tgs" )
    {
        // A tgs file is gzipped JSON, so it is unpacked without first asking whether it is
        // compressed, unlike SVG, which comes in both forms.
        QByteArray plain;
        utils::gzip::decompress(data, plain, [](const QString&) {});
        open_file(pretty_json(parse_json(plain)));
    }
    else if ( slug == "svg" )
    {
        // Suffixed ".svg" so that the desktop shows it with what views SVG files.
        auto out = debug_temp_file("svg");
        if ( !out )
            return;
        out->write(pretty_svg(data));
        // Here the file object is still alive when the viewer is started, so the buffered text has
        // to be flushed by closing it first.
        out->close();
        open_file(out->fileName());
    }
    else if ( slug == "rive" )
    {
        // RIVE files are binary; to_json() turns their bytes into a JSON description that can be
        // read.
        io::rive::RiveFormat rive;
        open_file(pretty_json(rive.to_json(data)));
    }
    else
    {
        open_file(options.filename);
    }
}

void print_fonts()
{
    qDebug() << "---- Fonts ----";
    for ( const auto& family : QFontDatabase::families() )
        qDebug() << family;
    qDebug() << "---- Custom ----";
    for ( const auto& font : model::CustomFontDatabase::instance().fonts() )
        qDebug() << font.family() << ":" << font.style_name();
    qDebug() << "---- Aliases ----";
    // Kept in a local so that begin() and end() below belong to the same container, even if
    // aliases() returns a new one at each call.
    const auto aliases = model::CustomFontDatabase::instance().aliases();
    for ( auto it = aliases.begin(); it != aliases.end(); ++it )
    {
        QStringList names(it.value().begin(), it.value().end());
        qDebug() << it.key() << "->" << names;
    }
    qDebug() << "----";
}

} // namespace

// Returns the folder for one kind of screenshot with a trailing "/", or an empty string on
// failure. The base folder is made at the first request and remembered in debug_screenshot_base,
// so "menus" and "docks" of one run end up side by side in it.
QString KelvaneWindow::Private::debug_screenshot_folder(const QString& kind)
{
    // Private to this user and this run: another user cannot place or replace files in it.
    if ( debug_screenshot_base.isEmpty() )
    {
        QTemporaryDir dir(debug_temp_base() + "/screenshots-XXXXXX");
        if ( !dir.isValid() )
            return {};
        // `dir` is destroyed at the end of this block and would take the new folder with it.
        dir.setAutoRemove(false);
        debug_screenshot_base = dir.path();
        qDebug() << "Screenshots go to" << debug_screenshot_base;
    }
    QDir base(debug_screenshot_base);
    // mkpath() also succeeds when the folder exists, so the same kind can be captured again.
    if ( !base.mkpath(kind) )
        return {};
    return base.filePath(kind) + '/';
}

void KelvaneWindow::Private::debug_screenshots(const QString& kind, const QList<QWidget*>& widgets)
{
    QString prefix = debug_screenshot_folder(kind);
    if ( prefix.isEmpty() )
        return;
    for ( auto* widget : widgets )
        screenshot_widget(prefix, widget);
}

void KelvaneWindow::Private::debug_screenshot_docks()
{
    // Asked for before any dock is touched, so that a failure here leaves the layout as it was.
    QString prefix = debug_screenshot_folder("docks");
    if ( prefix.isEmpty() )
        return;
    // The loop below floats and shows each dock, hidden ones included, so that it is drawn at its
    // own size rather than squeezed or tabbed. The saved state undoes this afterwards;
    // restoreState() must be given the same version number, 0, or it refuses the state.
    QByteArray state = parent->saveState(0);
    for ( auto* dock : parent->findChildren<QDockWidget*>() )
    {
        dock->setFloating(true);
        screenshot_widget(prefix, dock);
    }
    parent->restoreState(state, 0);
}

// Builds a popup that opens at the cursor through its shortcut. The submenus are children of
// menu_debug for ownership only; adding their menuAction() is what makes them appear in it.
// Handlers that capture `this` use the window as context object, so they are disconnected when it
// is destroyed.
void KelvaneWindow::Private::init_debug()
{
    auto* menu_debug = new QMenu("Debug", parent);
    auto* shortcut = new QShortcut(QKeySequence(Qt::META | Qt::Key_D), canvas);
    // The shortcut belongs to the canvas but answers wherever the focus is in the canvas's window.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, menu_debug,
                     [menu_debug] { menu_debug->exec(QCursor::pos()); });

    auto* menu_print_model = new QMenu("Print Model", menu_debug);
    menu_debug->addAction(menu_print_model->menuAction());
    QObject::connect(menu_print_model->addAction("Document Node - Full"), &QAction::triggered,
                     parent,
                     [this] { app::debug::print_model(&document_node_model, {1}, {0}, {}, 0); });
    QObject::connect(
        menu_print_model->addAction("Document Node - Layers"), &QAction::triggered, parent,
        [this] { app::debug::print_model(view_document_node->model(), {1}, {0}, {}, 0); });
    QObject::connect(menu_print_model->addAction("Document Node - Assets"), &QAction::triggered,
                     parent, [this] { app::debug::print_model(&asset_model, {0}, {0}, {}, 0); });
    menu_print_model->addSeparator();
    QObject::connect(menu_print_model->addAction("Properties - Single"), &QAction::triggered,
                     parent, [this] { app::debug::print_model(&property_model, {0}, {0}, {}, 0); });
    QObject::connect(
        menu_print_model->addAction("Properties - Full"), &QAction::triggered, parent,
        [this] { app::debug::print_model(timeline_widget->raw_model(), {0}, {0}, {}, 0); });
    QObject::connect(
        menu_print_model->addAction("Properties - Full (Filtered)"), &QAction::triggered, parent,
        [this] { app::debug::print_model(timeline_widget->filtered_model(), {0}, {0}, {}, 0); });

    auto* menu_signals = new QMenu("Show Model Signals", menu_debug);
    menu_debug->addAction(menu_signals->menuAction());
    QObject::connect(
        menu_signals->addAction("Document Node - Full"), &QAction::triggered, parent,
        [this] { app::debug::connect_debug(&document_node_model, "Document Node - Full"); });
    QObject::connect(
        menu_signals->addAction("Document Node - Layers"), &QAction::triggered, parent, [this] {
            app::debug::connect_debug(view_document_node->model(), "Document Node - Layers");
        });

    QObject::connect(menu_debug->addAction("Current index"), &QAction::triggered, parent, [this] {
        QModelIndex layer_index = view_document_node->currentIndex();
        // The view's current node is printed next to the node looked up from its current index, so
        // the two can be compared.
        qDebug() << "Layers" << layer_index << view_document_node->current_node()
                 << view_document_node->node(layer_index);
        qDebug() << "Timeline" << timeline_widget->current_index_raw()
                 << timeline_widget->current_index_filtered() << timeline_widget->current_node();
    });

    auto* menu_timeline = new QMenu("Timeline", menu_debug);
    menu_debug->addAction(menu_timeline->menuAction());
    QObject::connect(menu_timeline->addAction("Print lines"), &QAction::triggered, parent,
                     [this] { timeline_widget->timeline()->debug_lines(); });
    QAction* debug_view = menu_timeline->addAction("Debug view");
    // The order matters up to setChecked() below: an action that is not checkable ignores it, and
    // the handler must be connected by then so that a stored true reaches the timeline. A stored
    // false changes nothing on the unchecked action, so the handler does not run.
    debug_view->setCheckable(true);
    QObject::connect(debug_view, &QAction::toggled, parent, [this](bool state) {
        timeline_widget->timeline()->toggle_debug(state);
        app::settings::Settings::instance().set_value("internal", "debug_timeline", state);
    });
    debug_view->setChecked(app::settings::define<bool>("internal", "debug_timeline", false));

    auto* menu_canvas = new QMenu("Canvas", menu_debug);
    menu_debug->addAction(menu_canvas->menuAction());
    QObject::connect(menu_canvas->addAction("Debug Scene"), &QAction::triggered, parent,
                     [this] { scene.debug(); });

    auto* menu_screenshot = new QMenu("Screenshot", menu_debug);
    menu_debug->addAction(menu_screenshot->menuAction());
    QObject::connect(menu_screenshot->addAction("Menus"), &QAction::triggered, parent, [this] {
        // Searched at each trigger, so menus created after this setup are found too, this debug
        // menu among them.
        auto menus = parent->findChildren<QMenu*>();
        // A list of QMenu pointers does not convert to a list of QWidget pointers, though the
        // pointers themselves do, hence the copy by range.
        debug_screenshots("menus", QList<QWidget*>(menus.begin(), menus.end()));
    });
    QObject::connect(menu_screenshot->addAction("Toolbars"), &QAction::triggered, parent, [this] {
        auto toolbars = parent->findChildren<QToolBar*>();
        debug_screenshots("toolbars", QList<QWidget*>(toolbars.begin(), toolbars.end()));
    });
    QObject::connect(menu_screenshot->addAction("Docks"), &QAction::triggered, parent,
                     [this] { debug_screenshot_docks(); });

    auto* menu_source = new QMenu("View Source", menu_debug);
    menu_debug->addAction(menu_source->menuAction());
    QObject::connect(menu_source->addAction("Raw"), &QAction::triggered, parent, [this] {
        if ( current_document )
            open_file(current_document->io_options().filename);
    });
    QObject::connect(menu_source->addAction("Pretty"), &QAction::triggered, parent, [this] {
        if ( current_document )
            view_pretty(current_document->io_options());
    });
    QObject::connect(menu_source->addAction("Current (Deru)"), &QAction::triggered, parent, [this] {
        if ( current_document )
            json_to_pretty_temp(io::kelvane::KelvaneFormat::to_json(current_document.get()));
    });
    QObject::connect(menu_source->addAction("Current (Lottie)"), &QAction::triggered, parent,
                     [this] {
                         // There may be no composition for a moment: let_go_of_composition()
                         // clears `comp` when the last one is removed, and a new one is chosen
                         // only later.
                         if ( !comp )
                             return;
                         io::lottie::LottieFormat lottie;
                         // The exporter returns a CBOR value, which is converted to a JSON object
                         // before it can be printed. Only the shown composition is passed in.
                         json_to_pretty_temp(
                             QJsonDocument(lottie.to_json(comp, false, false, {}).toJsonObject()));
                     });
    QObject::connect(menu_source->addAction("Current (RIVE)"), &QAction::triggered, parent, [this] {
        if ( !comp )
            return;
        // The composition is saved to memory and the resulting bytes are read back, so the view
        // shows what the exporter really writes rather than the model it started from.
        io::rive::RiveFormat rive;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        rive.save(buffer, {}, comp, {});
        json_to_pretty_temp(rive.to_json(buffer.data()));
    });

    QObject::connect(menu_debug->addAction("Inspect Clipboard"), &QAction::triggered, parent, [] {
        // Created without a parent, so nothing else would delete it. Deletion is deferred with
        // deleteLater() because `finished` is emitted by the dialog itself, which must survive its
        // own signal.
        auto* inspector = new ClipboardInspector();
        inspector->show();
        QObject::connect(inspector, &QDialog::finished, inspector, &QObject::deleteLater);
    });
    QObject::connect(menu_debug->addAction("Fonts"), &QAction::triggered, parent,
                     [] { print_fonts(); });
}

} // namespace kelvane::gui
