#include "editor/core/model/shapes/text/font.hpp"

#include <algorithm>

#include <QFontDatabase>
#include <QFontInfo>
#include <QMetaEnum>
#include <QTextLayout>

#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/custom_font_database.hpp"
#include "editor/core/model/document/document.hpp"

namespace kelvane::model {

class Font::Private
{
public:
    QStringList styles;
    QFont query;
    QRawFont raw;
    QRawFont raw_scaled;
    QFontMetricsF metrics{QFont()};
    QMetaObject::Connection font_list_connection;

    void update_scaled()
    {
        QFont big = query;
        big.setPointSizeF(std::min(query.pointSizeF() * 1000, 4000.0));
        raw_scaled = QRawFont::fromFont(big, QFontDatabase::Any);
    }

    static const QStringList& default_styles()
    {
        static const QStringList list = [] {
            QStringList out;
            QMetaEnum weights = QFont::staticMetaObject.enumerator(QFont::staticMetaObject.indexOfEnumerator("Weight"));
            for ( int i = 0; i < weights.keyCount(); i++ )
            {
                QString key = QString::fromLatin1(weights.key(i));
                for ( const char* suffix : {"", " Italic", " Oblique"} )
                    out.push_back(key + QString::fromLatin1(suffix));
            }
            return out;
        }();
        return list;
    }
};

Font::Font(Document* document)
    : Object(document), d(std::make_unique<Private>())
{
    d->query = QFont();
    d->raw = QRawFont::fromFont(d->query, QFontDatabase::Any);
    d->update_scaled();
    d->metrics = QFontMetricsF(d->query);

    family.set(d->raw.familyName());
    style.set(d->raw.styleName());
    size.set(d->query.pointSize());
    refresh_styles();
    on_transfer(document);
}

Font::~Font() = default;

QString Font::type_name_human() const
{
    return tr("Font");
}

const QFont& Font::query() const { return d->query; }
const QRawFont& Font::raw_font() const { return d->raw; }
const QFontMetricsF& Font::metrics() const { return d->metrics; }

double Font::line_spacing_unscaled() const
{
    return d->metrics.ascent() + d->metrics.descent();
}

double Font::line_spacing() const
{
    return line_height.get() * line_spacing_unscaled();
}

QStringList Font::families() const
{
    return QFontDatabase::families(QFontDatabase::Any);
}

QStringList Font::styles() const
{
    return d->styles;
}

bool Font::valid_style(const QString& name) const
{
    return d->styles.contains(name, Qt::CaseSensitive);
}

QList<int> Font::standard_sizes() const
{
    QList<int> sizes = QFontDatabase::standardSizes();
    int current = d->query.pointSize();
    auto it = std::lower_bound(sizes.begin(), sizes.end(), current);
    if ( it == sizes.begin() || *(it - 1) != current )
    {
        if ( it == sizes.end() || *it != current )
            sizes.insert(it, current);
    }
    return sizes;
}

void Font::on_family_changed()
{
    refresh_data(true);
}

void Font::on_font_changed()
{
    refresh_data(false);
}

void Font::refresh_data(bool update_styles)
{
    d->query = CustomFontDatabase::instance().font(family.get(), style.get(), size.get());
    d->raw = QRawFont::fromFont(d->query, QFontDatabase::Any);
    if ( !d->raw.familyName().startsWith(d->query.family(), Qt::CaseSensitive) )
    {
        // The family may name the style too ("Family Bold").
        QFont combined = d->query;
        combined.setFamily(d->query.family() + ' ' + d->query.styleName());
        QRawFont raw = QRawFont::fromFont(combined, QFontDatabase::Any);
        if ( raw.familyName().startsWith(d->query.family(), Qt::CaseSensitive) )
        {
            d->query = combined;
            d->raw = raw;
        }
    }
    d->metrics = QFontMetricsF(d->query);
    d->update_scaled();
    if ( update_styles )
        refresh_styles();
    emit font_changed();
}

void Font::refresh_styles()
{
    if ( d->raw.familyName().startsWith(d->query.family(), Qt::CaseSensitive) )
    {
        d->styles = QFontDatabase::styles(family.get());
        if ( !d->styles.empty() && !d->styles.contains(style.get(), Qt::CaseSensitive) )
            style.set(d->styles.front());
    }
    else
    {
        d->styles = Private::default_styles();
    }
}

std::vector<Font::LineData> Font::layout(const QString& text) const
{
    const QStringList parts = text.split('\n');
    QTextLayout layout(text, d->query);
    QTextOption option;
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);

    std::vector<QTextLine> lines;
    layout.beginLayout();
    for ( const QString& part : parts )
    {
        QTextLine line = layout.createLine();
        if ( !line.isValid() )
            break;
        line.setNumColumns(part.size());
        line.setLeadingIncluded(true);
        lines.push_back(line);
    }
    layout.endLayout();

    std::vector<LineData> out;
    const double ascent = d->metrics.ascent();
    double y = 0;
    for ( std::size_t i = 0; i < lines.size(); i++ )
    {
        const QTextLine& line = lines[i];
        LineData data;
        data.baseline = QPointF(0, y);
        data.bounds = line.rect();
        data.text = parts[i];
        for ( const QGlyphRun& run : line.glyphRuns() )
        {
            const auto indexes = run.glyphIndexes();
            const auto positions = run.positions();
            for ( int g = 0; g < indexes.size(); g++ )
                data.glyphs.push_back({indexes[g], positions[g] + QPointF(0, y - ascent)});
        }
        data.advance = QPointF(line.cursorToX(line.textStart() + parts[i].size()), 0);
        out.push_back(std::move(data));
        y += line_spacing();
    }
    return out;
}

QPainterPath Font::glyph_outline(quint32 glyph, bool simplify) const
{
    QPainterPath path = d->raw_scaled.pathForGlyph(glyph);
    if ( simplify )
        path = path.simplified();
    const double scaled_size = d->raw_scaled.pixelSize();
    if ( scaled_size == 0 )
        return path;

    const double factor = d->raw.pixelSize() / scaled_size;
    QPainterPath out;
    for ( int i = 0; i < path.elementCount(); i++ )
    {
        const QPainterPath::Element& e = path.elementAt(i);
        switch ( e.type )
        {
            case QPainterPath::MoveToElement:
                out.moveTo(e.x * factor, e.y * factor);
                break;
            case QPainterPath::LineToElement:
                out.lineTo(e.x * factor, e.y * factor);
                break;
            case QPainterPath::CurveToElement:
            {
                const auto& c2 = path.elementAt(i + 1);
                const auto& end = path.elementAt(i + 2);
                out.cubicTo(e.x * factor, e.y * factor, c2.x * factor, c2.y * factor, end.x * factor, end.y * factor);
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement:
                break;
        }
    }
    return out;
}

QPainterPath Font::path_for_glyph(quint32 glyph, CharDataCache& cache, bool simplify) const
{
    auto it = cache.find(glyph);
    if ( it != cache.end() )
        return *it;
    QPainterPath path = glyph_outline(glyph, simplify);
    cache.insert(glyph, path);
    return path;
}

void Font::from_qfont(const QFont& font)
{
    command::UndoMacroGuard guard(tr("Change Font"), document());
    QFontInfo info(font);
    family.set_undoable(info.family());
    style.set_undoable(info.styleName());
    size.set_undoable(float(font.pointSizeF()));
}

void Font::on_transfer(Document* document)
{
    if ( d->font_list_connection )
        disconnect(d->font_list_connection);
    if ( document && document->assets() )
        d->font_list_connection = connect(document->assets()->fonts(), &FontList::font_added, this, &Font::on_font_added);
}

void Font::on_font_added()
{
    refresh_data(true);
    if ( document() )
        emit document()->graphics_invalidated();
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Font)
