#include "editor/core/model/shapes/text/simplified_outlines.hpp"

#include <mutex>
#include <utility>

#include <QGuiApplication>
#include <QHash>
#include <QPointer>

namespace kelvane::model::simplified_outlines {

namespace {

/// Enough for the glyphs of many faces; past it the outlines are made again.
constexpr qsizetype max_outlines = 8192;

/// What a mapped outline is made of: its face and glyph, and how it is drawn from them.
struct MappedKey
{
    QString face;
    quint32 glyph = 0;
    bool simplified = false;
    double scale = 1;
    double shear = 0;

    friend bool operator==(const MappedKey&, const MappedKey&) = default;
    friend size_t qHash(const MappedKey& key, size_t seed = 0)
    {
        return qHashMulti(seed, key.face, key.glyph, key.simplified, key.scale, key.shear);
    }
};

struct Store
{
    std::mutex mutex;
    QHash<std::pair<QString, quint32>, QPainterPath> outlines;
    QHash<MappedKey, QPainterPath> mapped;
    /// The application whose font changes empty the store.
    QPointer<QGuiApplication> watched;
};

Store& store()
{
    static Store instance;
    return instance;
}

/// Called with the store locked.
void watch_font_changes(Store& outlines)
{
    if ( !qGuiApp || outlines.watched == qGuiApp )
        return;
    outlines.watched = qGuiApp;
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, &clear);
}

} // namespace

QString key_of(const QFont& query, const QRawFont& raw)
{
    // The same request gives the same face while the fonts do not change; the names and the
    // header of the font file keep apart files that share a family name.
    const QByteArray header = raw.fontTable("head").toHex();
    return QStringLiteral("%1\n%2\n%3\n%4\n%5")
        .arg(query.key(), raw.familyName(), raw.styleName(), QString::fromLatin1(header))
        .arg(raw.pixelSize());
}

QString key_of(const QRawFont& raw)
{
    // No request names this face: the weight and slant tell apart the faces Qt makes bolder
    // or slanted from one file for requests the file lacks.
    const QByteArray header = raw.fontTable("head").toHex();
    return QStringLiteral("fallback\n%1\n%2\n%3\n%4\n%5\n%6")
        .arg(raw.familyName(), raw.styleName(), QString::fromLatin1(header))
        .arg(raw.pixelSize())
        .arg(raw.weight())
        .arg(int(raw.style()));
}

QPainterPath outline(const QRawFont& raw, const QString& key, quint32 glyph)
{
    Store& outlines = store();
    const std::lock_guard lock(outlines.mutex);
    watch_font_changes(outlines);
    const std::pair<QString, quint32> entry{key, glyph};
    auto found = outlines.outlines.constFind(entry);
    if ( found != outlines.outlines.constEnd() )
        return *found;
    if ( outlines.outlines.size() >= max_outlines )
        outlines.outlines.clear();
    return *outlines.outlines.insert(entry, raw.pathForGlyph(glyph).simplified());
}

QPainterPath mapped_outline(const QString& key, quint32 glyph, bool simplified, double scale,
                            double shear, const std::function<QPainterPath()>& make)
{
    const MappedKey entry{key, glyph, simplified, scale, shear};
    Store& outlines = store();
    {
        const std::lock_guard lock(outlines.mutex);
        watch_font_changes(outlines);
        const auto found = outlines.mapped.constFind(entry);
        if ( found != outlines.mapped.constEnd() )
            return *found;
    }
    // Made unlocked: make() reads the store of simplified outlines.
    QPainterPath path = make();
    const std::lock_guard lock(outlines.mutex);
    if ( outlines.mapped.size() >= max_outlines )
        outlines.mapped.clear();
    return *outlines.mapped.insert(entry, std::move(path));
}

void clear()
{
    Store& outlines = store();
    const std::lock_guard lock(outlines.mutex);
    outlines.outlines.clear();
    outlines.mapped.clear();
}

} // namespace kelvane::model::simplified_outlines
