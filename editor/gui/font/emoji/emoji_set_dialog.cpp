#include "editor/gui/font/emoji/emoji_set_dialog.hpp"

#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editor/app/application.hpp"
#include "editor/core/utils/tar.hpp"
#include "editor/gui/font/emoji/emoji_dialog.hpp"
#include "editor/gui/font/emoji/emoji_set.hpp"
#include "editor/gui/font/network_request.hpp"

namespace kelvane::emoji {

namespace {

const QStringList& preview_emoji()
{
    static const QStringList slugs = {"1f61c", "1f336", "1f432", "1f1ea-1f1fa", "1faa2", "2764"};
    return slugs;
}

QString data_file(const QString& name)
{
    if ( auto app = app::ApplicationCore::instance() )
        return app->data_file(name);
    return QStandardPaths::locate(QStandardPaths::AppDataLocation, name,
                                  QStandardPaths::LocateFile);
}

QString writable_data_path(const QString& name)
{
    if ( auto app = app::ApplicationCore::instance() )
        return app->writable_data_path(name);
    QString root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return root.isEmpty() ? QString() : QDir::cleanPath(root + "/" + name);
}

enum class Status
{
    Installed,
    NotInstalled,
    Downloading,
    Failed,
    ArchiveError,
    NothingInstalled,
};

/// The SVG folder of a set, which previews and the picked file come from; null without one.
const EmojiSetDirectory* svg_folder(const EmojiSet& set)
{
    auto it = set.download.paths.find(-1);
    return it == set.download.paths.end() ? nullptr : &it->second;
}

} // namespace

class EmojiSetDialog::Private
{
public:
    void setup_ui(EmojiSetDialog* dialog)
    {
        dialog->resize(800, 600);
        dialog->setWindowIcon(QIcon::fromTheme("face-smile"));
        auto layout = new QVBoxLayout(dialog);
        emoji_set_view = new QTableWidget(0, 9, dialog);
        emoji_set_view->setObjectName("emoji_set_view");
        emoji_set_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        emoji_set_view->setSelectionMode(QAbstractItemView::SingleSelection);
        emoji_set_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        emoji_set_view->setIconSize(QSize(72, 72));
        emoji_set_view->setShowGrid(false);
        for ( int column = 0; column < 9; column++ )
            emoji_set_view->setHorizontalHeaderItem(column, new QTableWidgetItem());
        layout->addWidget(emoji_set_view);

        progress_bar = new QProgressBar(dialog);
        progress_bar->setObjectName("progress_bar");
        layout->addWidget(progress_bar);

        auto buttons = new QHBoxLayout();
        auto make_button = [&](const char* name, const char* icon) {
            auto button = new QPushButton(QIcon::fromTheme(icon), QString(), dialog);
            button->setObjectName(name);
            buttons->addWidget(button);
            return button;
        };
        reload_button = make_button("pushButton_2", "view-refresh");
        button_view_website = make_button("button_view_website", "internet-web-browser");
        button_download = make_button("button_download", "download");
        button_add_emoji = make_button("button_add_emoji", "smiley-add");
        buttons->addStretch();
        close_button = make_button("pushButton_3", "dialog-close");
        button_view_website->setEnabled(false);
        button_download->setEnabled(false);
        button_add_emoji->setEnabled(false);
        layout->addLayout(buttons);

        connect(reload_button, &QPushButton::clicked, dialog, &EmojiSetDialog::reload_sets);
        connect(button_view_website, &QPushButton::clicked, dialog, &EmojiSetDialog::view_website);
        connect(emoji_set_view, &QTableWidget::currentCellChanged, dialog,
                [dialog](int row) { dialog->set_selected(row); });
        connect(button_download, &QPushButton::clicked, dialog, &EmojiSetDialog::download_selected);
        connect(button_add_emoji, &QPushButton::clicked, dialog, &EmojiSetDialog::add_emoji);
        connect(close_button, &QPushButton::clicked, dialog, &QDialog::reject);
        retranslate(dialog);
    }

    void retranslate(EmojiSetDialog* dialog)
    {
        dialog->setWindowTitle(tr("Emoji Set"));
        emoji_set_view->horizontalHeaderItem(0)->setText(tr("Name"));
        emoji_set_view->horizontalHeaderItem(1)->setText(tr("License"));
        emoji_set_view->horizontalHeaderItem(8)->setText(tr("Downloaded"));
        reload_button->setText(tr("Reload"));
        button_view_website->setText(tr("View Website"));
        button_download->setText(tr("Download"));
        button_add_emoji->setText(tr("Add Emoji..."));
        close_button->setText(tr("Close"));
    }

    static QString tr(const char* text)
    {
        return QCoreApplication::translate("EmojiSetDialog", text);
    }

    bool valid_row(int row) const { return row >= 0 && row < int(sets.size()); }

    bool installed(const EmojiSet& set) const { return set.path.exists(); }

    void set_status(int row, Status status, const QString& detail = {})
    {
        static const std::map<Status, std::pair<const char*, const char*>> statuses = {
            {Status::Installed, {"Installed", "package-installed-updated"}},
            {Status::NotInstalled, {"Not Installed", "package-available"}},
            {Status::Downloading, {"Downloading", "package-installed-outdated"}},
            {Status::Failed, {"Could not download: %1", "package-broken"}},
            {Status::ArchiveError, {"", "package-broken"}},
            {Status::NothingInstalled, {"Didn't download any files", "package-broken"}},
        };
        const auto& [text, icon] = statuses.at(status);
        QString tooltip = status == Status::ArchiveError ? detail : tr(text);
        if ( status == Status::Failed )
            tooltip = tooltip.arg(detail);
        auto item = new QTableWidgetItem(QIcon::fromTheme(icon), QString());
        item->setToolTip(tooltip);
        emoji_set_view->setItem(row, 8, item);
    }

    void render_preview(int row, int column, const QByteArray& svg)
    {
        QPixmap pixmap(72, 72);
        pixmap.fill(Qt::transparent);
        QSvgRenderer renderer(svg);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, 72, 72));
        painter.end();
        auto item = new QTableWidgetItem();
        item->setData(Qt::DecorationRole, pixmap);
        item->setSizeHint(pixmap.size().grownBy(QMargins(0, 0, 5, 5)));
        emoji_set_view->setItem(row, column, item);
    }

    void load_previews(int row, const EmojiSet& set)
    {
        const EmojiSetDirectory* svg = svg_folder(set);
        if ( !svg )
            return;
        for ( int i = 0; i < preview_emoji().size(); i++ )
        {
            const QString& slug = preview_emoji()[i];
            QFile file(set.image_path(-1, slug));
            if ( file.exists() && file.open(QIODevice::ReadOnly) )
            {
                render_preview(row, i + 2, file.readAll());
                continue;
            }
            QUrl url(QString(set.preview)
                         .replace("%1", set.slug_format.prefix + set.slug_format.format(slug)));
            network::Reply* reply = network.get(gui::font::download_request(url));
            QObject::connect(reply, &network::Reply::finished, emoji_set_view,
                             [this, reply, row, i] {
                                 if ( !reply->failed() && row < emoji_set_view->rowCount() )
                                     render_preview(row, i + 2, reply->readAll());
                                 reply->deleteLater();
                             });
        }
    }

    void install(network::Reply* reply, int row, const EmojiSet& set)
    {
        if ( !gui::font::download_succeeded(reply) )
        {
            progress_bar->hide();
            set_status(row, Status::Failed, gui::font::download_reason(reply));
            return;
        }

        const EmojiSetDirectory* svg = svg_folder(set);
        auto raster = set.download.paths.find(72);
        QString svg_prefix = svg ? svg->path : QString();
        QString raster_prefix =
            raster == set.download.paths.end() ? QString() : raster->second.path;

        // The body stays alive for the whole walk: the reader does not copy it.
        QByteArray data = reply->readAll();
        reply->close();
        utils::tar::TapeArchive archive(data);
        for ( auto entry = archive.begin(); entry != archive.end(); ++entry )
        {
            QString path = entry->path();
            if ( (svg && path.startsWith(svg_prefix)) || path.startsWith(raster_prefix) )
                archive.extract(*entry, set.path);
        }

        if ( !archive.error().isEmpty() )
            set_status(row, Status::ArchiveError, archive.error());
        else
            set_status(row, installed(set) ? Status::Installed : Status::NothingInstalled);
        if ( emoji_set_view->currentRow() == row )
            button_add_emoji->setEnabled(installed(set) && svg_folder(set));
        progress_bar->hide();
    }

    QTableWidget* emoji_set_view = nullptr;
    QProgressBar* progress_bar = nullptr;
    QPushButton* reload_button = nullptr;
    QPushButton* button_view_website = nullptr;
    QPushButton* button_download = nullptr;
    QPushButton* button_add_emoji = nullptr;
    QPushButton* close_button = nullptr;
    std::vector<EmojiSet> sets;
    network::AccessManager network;
    QString selected_svg;
};

EmojiSetDialog::EmojiSetDialog(QWidget* parent) : QDialog(parent), d(std::make_unique<Private>())
{
    d->setup_ui(this);
    d->emoji_set_view->verticalHeader()->hide();
    d->emoji_set_view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    d->emoji_set_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    d->emoji_set_view->verticalHeader()->setMinimumSectionSize(72);
    d->emoji_set_view->verticalHeader()->setMaximumSectionSize(72);
    d->emoji_set_view->verticalHeader()->setDefaultSectionSize(72);
    d->progress_bar->hide();
    reload_sets();
}

EmojiSetDialog::~EmojiSetDialog()
{
    gui::font::silence_downloads(d->network);
}

QString EmojiSetDialog::selected_svg() const
{
    return d->selected_svg;
}

void EmojiSetDialog::reload_sets()
{
    d->emoji_set_view->setRowCount(0);
    d->sets.clear();
    QFile file(data_file("emoji/sets.json"));
    if ( file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly) )
        return;
    QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    for ( const QJsonValue& value : document.array() )
        d->sets.push_back(EmojiSet::load(value.toObject()));

    for ( int row = 0; row < int(d->sets.size()); row++ )
    {
        EmojiSet& set = d->sets[row];
        // The name comes from a data file: it must stay one folder below "emoji".
        set.path = QDir(writable_data_path("emoji/" + set.folder_name()));
        d->emoji_set_view->setRowCount(row + 1);
        d->emoji_set_view->setItem(row, 0, new QTableWidgetItem(set.name));
        d->emoji_set_view->setItem(row, 1, new QTableWidgetItem(set.license));
        d->load_previews(row, set);
        d->set_status(row, d->installed(set) ? Status::Installed : Status::NotInstalled);
    }
}

void EmojiSetDialog::set_selected(int row)
{
    bool valid = d->valid_row(row);
    d->button_view_website->setEnabled(valid);
    d->button_download->setEnabled(valid);
    d->button_add_emoji->setEnabled(valid && d->installed(d->sets[row]) &&
                                    svg_folder(d->sets[row]));
}

void EmojiSetDialog::view_website()
{
    int row = d->emoji_set_view->currentRow();
    if ( !d->valid_row(row) )
        return;
    // Only web pages: a file or another scheme could start a program.
    const QUrl& url = d->sets[row].url;
    if ( url.scheme() == "https" || url.scheme() == "http" )
        QDesktopServices::openUrl(url);
}

void EmojiSetDialog::download_selected()
{
    int row = d->emoji_set_view->currentRow();
    if ( !d->valid_row(row) )
        return;
    EmojiSet set = d->sets[row];
    network::Reply* reply = d->network.get(gui::font::download_request(set.download.url));
    d->progress_bar->setValue(0);
    d->progress_bar->setMaximum(100);
    d->progress_bar->show();
    d->set_status(row, Status::Downloading);
    connect(reply, &network::Reply::downloadProgress, this, [this](qint64 received, qint64 total) {
        d->progress_bar->setValue(int(received));
        d->progress_bar->setMaximum(int(total));
    });
    connect(reply, &network::Reply::finished, this, [this, reply, row, set] {
        d->install(reply, row, set);
        reply->deleteLater();
    });
}

void EmojiSetDialog::add_emoji()
{
    int row = d->emoji_set_view->currentRow();
    if ( !d->valid_row(row) || !svg_folder(d->sets[row]) )
        return;
    const EmojiSet& set = d->sets[row];
    d->selected_svg.clear();

    int size = -1;
    if ( set.download.paths.count(72) )
        size = 72;
    else if ( !set.download.paths.empty() )
        size = set.download.paths.rbegin()->first;

    EmojiDialog picker;
    picker.from_emoji_set(set, size);
    picker.load_emoji(EmojiDialog::DisplayMode::Image);
    if ( picker.exec() == QDialog::Accepted )
    {
        d->selected_svg = set.image_path(-1, picker.current_slug());
        accept();
    }
}

void EmojiSetDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->retranslate(this);
}

} // namespace kelvane::emoji
