// Fonts and images a document names but does not hold: what lies beside it loads on open,
// what lies on other hosts only once the user asks for it.
#include "editor/gui/window/kelvane_window_private.hpp"

#include <set>

#include <QPointer>

#include "editor/app/log/log.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/utils/resource_policy.hpp"
#include "editor/gui/font/font_loader.hpp"
#include "editor/gui/window/window_message_widget.hpp"

namespace kelvane::gui {

// The pass made without the network; anything on other hosts is left for the user to decide.
void KelvaneWindow::Private::load_pending()
{
    load_pending_fonts(false);
}

void KelvaneWindow::Private::load_pending_fonts(bool remote)
{
    model::Document* document = current_document.get();
    auto loader = new font::FontLoader();
    // The document owns the loader, so deleting the document deletes the loader too, and with it
    // both connections below.
    loader->setParent(document);
    loader->set_fetches_remote(remote);

    QObject::connect(loader, &font::FontLoader::error, loader, [](const QString& message) {
        app::log::Log(QStringLiteral("Font Loader")).log(message, app::log::Warning);
    });
    // Connected before load_queue(), which may finish before it returns.
    QObject::connect(loader, &font::FontLoader::finished, loader,
                     [this, loader, document] { add_downloaded_fonts(loader, document); });

    loader->queue_pending(document, false);
    loader->load_queue();
    // Without the network every item is done by now: what waits is known.
    if ( !remote )
        offer_remote_resources(loader->deferred_urls());
}

// Collects the addresses still waiting, fonts from the caller and images from the document, and
// queues one question naming their hosts.
void KelvaneWindow::Private::offer_remote_resources(const std::vector<QUrl>& deferred)
{
    model::Document* document = current_document.get();
    std::vector<QUrl> remote = deferred;
    for ( const model::PendingAsset& pending : document->pending_assets() )
        if ( pending.image && !pending.loaded )
            remote.push_back(pending.url);

    // A set, so each host is named once: three addresses on two hosts give two names.
    std::set<QString> hosts;
    for ( const QUrl& url : remote )
        if ( utils::ResourcePolicy::is_remote(url) )
            hosts.insert(url.host());
    if ( hosts.empty() )
        return;

    QStringList names(hosts.begin(), hosts.end());
    WindowMessageWidget::Message message;
    message.message = KelvaneWindow::tr("This document uses fonts or images from %1. Load them?")
                          .arg(names.join(QStringLiteral(", ")));
    message.severity = app::log::Info;
    auto load = std::make_unique<QAction>(QIcon::fromTheme(QStringLiteral("download")),
                                          KelvaneWindow::tr("Load"));
    // The answer may come much later. The guarded pointer turns null if the document is deleted
    // meanwhile, and load_remote_resources() then does nothing.
    QPointer<model::Document> asked = document;
    QObject::connect(load.get(), &QAction::triggered, parent,
                     [this, asked] { load_remote_resources(asked.data()); });
    // The message owns the action from here on, so the button works as long as the message exists.
    message.actions.push_back(std::move(load));
    message_widget->queue_message(std::move(message));
}

void KelvaneWindow::Private::load_remote_resources(model::Document* document)
{
    // Also ignores an answer about a document that is no longer the current one.
    if ( !document || document != current_document.get() )
        return;
    // Comes first, so the refreshes below already run with link fetching on.
    document->set_fetches_links(true);
    // Marking the images as loaded keeps them out of any later question.
    for ( const model::PendingAsset& pending : document->pending_assets() )
        if ( pending.image )
            document->mark_asset_loaded(pending.id);
    // Only bitmaps known by nothing but an address need fetching; embedded ones and those with a
    // filename are skipped.
    for ( const auto& bitmap : document->assets()->images()->values )
        if ( !bitmap->embedded() && bitmap->filename.get().isEmpty() &&
             !bitmap->url.get().isEmpty() )
            bitmap->refresh(false);
    // With remote set, this pass does not ask again.
    load_pending_fonts(true);
}

} // namespace kelvane::gui
