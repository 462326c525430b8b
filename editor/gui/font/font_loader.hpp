#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include "editor/core/model/assets/custom_font_database.hpp"
#include "editor/core/utils/resource_limits.hpp"

namespace kelvane::model {
class Document;
}

namespace kelvane::gui::font {

/**
 * Installs fonts known only by where to get them: font files and style sheets named by a
 * local file, a `data:` URL or a network address, and font or style-sheet bytes that a
 * document carries. Style sheets are searched for `@font-face` rules, whose files are then
 * loaded in turn.
 *
 * What a document names is loaded within bounds, since any opened file can name anything:
 * a limited number of queued addresses, a limited reply size, a transfer time-out, no
 * local file outside the document's own folder, and no network address until the user asks.
 */
class FontLoader : public QObject
{
    Q_OBJECT

public:
    /// Most items one loader queues; the rest are refused with an error.
    static constexpr int max_queued_items = 256;
    /// Default bound on the bytes read for one font file or style sheet.
    static constexpr qint64 default_size_limit = utils::limits::max_resource_bytes;
    /// Time-out of a network transfer that stalls, in milliseconds.
    static constexpr int transfer_timeout_ms = 60000;

    FontLoader();
    ~FontLoader() override;

    void queue(const QString& name_alias, const QUrl& url, int id);
    void queue_data(const QString& name_alias, const QByteArray& data, int id);
    void queue_pending(model::Document* document, bool reload);
    void load_queue();

    const std::vector<model::CustomFont>& fonts() const;
    int queued_total() const;
    bool loading() const;

    void cancel();
    void clear();

    /// Bound on the bytes read for one font file or style sheet; larger ones fail.
    void set_size_limit(qint64 bytes);
    qint64 size_limit() const;

    /// Whether network addresses are fetched (by default). When not, they are set aside,
    /// style sheets included, and listed by deferred_urls().
    void set_fetches_remote(bool fetch);
    /// The network addresses set aside while remote fetches were off, in the order met.
    const std::vector<QUrl>& deferred_urls() const;

Q_SIGNALS:
    void finished();
    void fonts_loaded(int count);
    void fonts_queued(int total);
    void error(const QString& message, int id);
    void success(int id);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::font
