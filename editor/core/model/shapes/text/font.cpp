#include "editor/core/model/shapes/text/font.hpp"
#include "editor/core/model/shapes/text/font_face.hpp"
#include "editor/core/model/shapes/text/simplified_outlines.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

#include <QFontDatabase>
#include <QFontInfo>
#include <QMetaEnum>
#include <QPointer>
#include <QTextLayout>

#include "editor/app/log/log.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/custom_font_database.hpp"
#include "editor/core/model/document/document.hpp"

namespace kelvane::model {

namespace {

/// The largest font size asked of Qt for outlines.
constexpr double max_outline_point_size = 4000;

/**
 * How far a synthetic slant leans: x moves right by a fifth of the height above the baseline,
 * the shear fontconfig's rules give a face asked for in a slant it lacks.
 */
constexpr double synthetic_slant_shear = 0.2;

/// Wide enough for any line: lines break only at the separators.
constexpr double unbounded_line_width = 1e7;

/**
 * The sizes Qt is asked for. Below about a third of a point the pixel size rounds to 0 and
 * Qt hands back a raw font without a family (reading it crashes); a text in a group scaled
 * up a hundred times easily has such a size, and huge sizes make huge glyph caches. Fonts
 * are resolved within these bounds and their geometry scaled to the size asked for.
 */
constexpr double min_resolved_point_size = 2;
constexpr double max_resolved_point_size = 4000;

double resolvable_size(double size)
{
    if ( !std::isfinite(size) )
        return min_resolved_point_size;
    return std::clamp(size, min_resolved_point_size, max_resolved_point_size);
}

/// From the resolved size to the size asked for; nothing is drawn for sizes that are not.
double factor_to_size(double size, double resolved)
{
    if ( !std::isfinite(size) || size <= 0 )
        return 0;
    return size / resolved;
}

QRectF scaled_rect(const QRectF& rect, double factor)
{
    return QRectF(rect.topLeft() * factor, rect.size() * factor);
}

QFont scaled_for_outlines(const QFont& query)
{
    QFont scaled = query;
    scaled.setPointSizeF(std::min(query.pointSizeF() * 1000, max_outline_point_size));
    return scaled;
}

/// Whether a family the font database holds has a name that starts with prefix.
bool some_family_starts_with(const QString& prefix)
{
    const QStringList families = QFontDatabase::families();
    return std::any_of(families.begin(), families.end(),
                       [&](const QString& family) { return family.startsWith(prefix); });
}

/// The style of the face the system gives a font that asks for nothing.
QString system_face_style()
{
    return QRawFont::fromFont(QFont()).styleName();
}

/// Every weight name with the plain, italic and oblique suffixes; built once.
const QStringList& default_styles()
{
    static const QStringList styles = [] {
        QStringList list;
        QMetaEnum weights = QMetaEnum::fromType<QFont::Weight>();
        for ( int i = 0; i < weights.keyCount(); i++ )
        {
            QString key = QString::fromLatin1(weights.key(i));
            for ( const char* suffix : {"", " Italic", " Oblique"} )
                list.push_back(key + QString::fromLatin1(suffix));
        }
        return list;
    }();
    return styles;
}

} // namespace

class Font::Private
{
public:
    QStringList styles;
    QFont query;
    QRawFont raw;
    QFontMetricsF metrics{QFont()};
    /// From the geometry of query to that of the size asked for.
    double factor = 1;
    /// See Font::synthetic_slant().
    QFont::Style synthetic_slant = QFont::StyleNormal;
    /// The faces of slanted_family drawn slanted, worked out once a family.
    std::vector<SlantedFace> slanted;
    std::optional<QString> slanted_family;
    /// Whether the size was already reported as one no text is drawn at.
    bool refused_size_told = false;
    QPointer<FontList> connected_fonts;
    QMetaObject::Connection font_added_connection;
    /// query at the size outlines are taken at; see outline_font().
    mutable std::optional<QRawFont> raw_scaled;
    /// Names raw_scaled among the simplified outlines every font shares.
    mutable QString outline_key;
    mutable std::mutex raw_scaled_mutex;
    /// While set_face sets the properties one by one, their changes resolve nothing.
    bool refresh_held = false;
    /// simplified_outlines::key_of(raw), which tells a face apart from every other, worked out
    /// when a run of another raw font is met.
    mutable std::optional<QString> identity;

    /// A face the layout took glyphs from for characters the font lacks.
    struct FallbackFace
    {
        /// At the size the layout gave it.
        QRawFont raw;
        QString identity;
        /// raw at the size outlines are taken at, made on the first outline asked for.
        std::optional<QRawFont> scaled;
        QString outline_key;
    };
    /// Face n of the glyphs laid out is fallbacks[n - 1]; forgotten when the font is resolved.
    mutable std::vector<FallbackFace> fallbacks;
    mutable std::mutex fallbacks_mutex;

    /// What the glyphs of a face are outlined from.
    struct OutlineSource
    {
        /// The face at the size the layout used, which the outline is scaled to.
        QRawFont layout;
        QRawFont scaled;
        QString key;
    };

    void set_query(const QFont& font, const QRawFont& raw_font, double size_factor,
                   QFont::Style slant)
    {
        query = font;
        raw = raw_font;
        factor = size_factor;
        synthetic_slant = slant;
        metrics = QFontMetricsF(query);
        raw_scaled.reset();
        const std::lock_guard lock(fallbacks_mutex);
        identity.reset();
        fallbacks.clear();
    }

    /// The font outlines are taken from, made on the first outline asked for: most fonts
    /// resolved while a document is built are resolved again before any glyph is drawn.
    const QRawFont& outline_font() const
    {
        const std::lock_guard lock(raw_scaled_mutex);
        if ( !raw_scaled )
        {
            const QFont scaled = scaled_for_outlines(query);
            raw_scaled = QRawFont::fromFont(scaled);
            outline_key = simplified_outlines::key_of(scaled, *raw_scaled);
        }
        return *raw_scaled;
    }

    const std::vector<SlantedFace>& slanted_faces_of(const QString& family_name)
    {
        if ( slanted_family != family_name )
        {
            slanted = slanted_faces(family_name);
            slanted_family = family_name;
        }
        return slanted;
    }

    /// The slanted face named style_name among those of family; null when it is none.
    const SlantedFace* slanted_face(const QString& family_name, const QString& style_name)
    {
        for ( const SlantedFace& face : slanted_faces_of(family_name) )
            if ( face.style == style_name )
                return &face;
        return nullptr;
    }

    /**
     * A slant asked of a family that is not found is drawn as the family drawn instead would
     * draw it: in its face of the slant, else from its upright face slanted. Qt matches the
     * style by name in the family asked for, and drew an "Italic" of the other family upright.
     * The slanted face drawn from an upright one; null when a face of the family is drawn.
     */
    const SlantedFace* slant_fallback(QFont& query, QRawFont& raw, const QString& style_name)
    {
        const FaceTraits wanted = FaceTraits::from_style_name(style_name);
        if ( wanted.slant == QFont::StyleNormal )
            return nullptr;
        const QString drawn_family = raw.familyName();
        const QString face = face_for(drawn_family, wanted);
        if ( face.isEmpty() )
            return nullptr;
        const SlantedFace* slanted = slanted_face(drawn_family, face);
        // Qt looks a style name up in the family asked for only: the face of the family drawn
        // is asked for by its traits.
        const FaceTraits traits = FaceTraits::of_face(drawn_family, slanted ? slanted->upright : face);
        query.setStyleName({});
        query.setWeight(QFont::Weight(traits.weight));
        query.setStyle(traits.slant);
        query.setStretch(traits.stretch);
        raw = QRawFont::fromFont(query);
        return slanted;
    }

    bool resolved_family_matches() const { return raw.familyName().startsWith(query.family()); }

    /// The number of the face a glyph run of the layout was drawn in (see GlyphData).
    int face_number(const QRawFont& run_font) const
    {
        if ( run_font == raw || !run_font.isValid() )
            return 0;
        QString run_identity = simplified_outlines::key_of(run_font);
        const std::lock_guard lock(fallbacks_mutex);
        if ( !identity )
            identity = simplified_outlines::key_of(raw);
        if ( run_identity == *identity )
            return 0;
        for ( std::size_t i = 0; i < fallbacks.size(); i++ )
            if ( fallbacks[i].identity == run_identity )
                return int(i) + 1;
        fallbacks.push_back({run_font, std::move(run_identity), {}, {}});
        return int(fallbacks.size());
    }

    /// Where the glyphs of face are outlined from; nothing for a face the font does not know
    /// (of a layout made before the font was last resolved).
    std::optional<OutlineSource> outline_source(int face) const
    {
        const QRawFont& own_scaled = outline_font();
        if ( face == 0 )
            return OutlineSource{raw, own_scaled, outline_key};
        // A fallback face is outlined at the size the font's own face is, for the same reason.
        const double ratio = raw.pixelSize() > 0 ? own_scaled.pixelSize() / raw.pixelSize() : 1;
        const std::lock_guard lock(fallbacks_mutex);
        if ( face < 0 || std::size_t(face) > fallbacks.size() )
            return std::nullopt;
        FallbackFace& fallback = fallbacks[std::size_t(face) - 1];
        if ( !fallback.scaled )
        {
            QRawFont scaled = fallback.raw;
            if ( std::isfinite(ratio) && ratio > 0 && ratio != 1 )
                scaled.setPixelSize(fallback.raw.pixelSize() * ratio);
            if ( !scaled.isValid() )
                scaled = fallback.raw;
            fallback.scaled = scaled;
            fallback.outline_key = simplified_outlines::key_of(scaled);
        }
        return OutlineSource{fallback.raw, *fallback.scaled, fallback.outline_key};
    }
};

namespace {

/// The face the next font built on this thread starts with, when a FirstFace gives one.
thread_local const Font::Face* pending_first_face = nullptr;

} // namespace

Font::FirstFace::FirstFace(const Face& face) : face_(face)
{
    pending_first_face = &face_;
}

Font::FirstFace::~FirstFace()
{
    if ( pending_first_face == &face_ )
        pending_first_face = nullptr;
}

Font::Font(Document* document) : Object(document), d(std::make_unique<Private>())
{
    if ( const Face* face = std::exchange(pending_first_face, nullptr) )
    {
        apply_face(face->family, face->style, face->size, true);
    }
    else
    {
        // The system's family and face, at the size a text has before it is given one.
        const QRawFont raw = QRawFont::fromFont(QFont());
        set_face(raw.familyName(), raw.styleName(), size.get());
    }
    on_transfer(document);
}

Font::~Font() = default;

QString Font::type_name_human() const
{
    return tr("Font");
}

const QFont& Font::query() const
{
    return d->query;
}

const QRawFont& Font::raw_font() const
{
    return d->raw;
}

const QFontMetricsF& Font::metrics() const
{
    return d->metrics;
}

QFont::Style Font::synthetic_slant() const
{
    return d->synthetic_slant;
}

QFont Font::asked_font() const
{
    QFont asked = d->query;
    if ( d->synthetic_slant != QFont::StyleNormal )
        asked.setStyle(d->synthetic_slant);
    return asked;
}

double Font::size_factor() const
{
    return d->factor;
}

double Font::line_spacing() const
{
    return line_height.get() * line_spacing_unscaled();
}

double Font::line_spacing_unscaled() const
{
    return (d->metrics.ascent() + d->metrics.descent()) * d->factor;
}

void Font::refresh_data(bool update_styles)
{
    if ( d->refresh_held )
        return;
    // The family, or the faces the system has, may have changed.
    if ( update_styles )
        d->slanted_family.reset();
    resolve(style.get());
    if ( update_styles )
    {
        refresh_style_list();
        keep_style_of_family();
    }
    emit font_changed();
}

void Font::set_face(const QString& family_name, const QString& style_name, float point_size)
{
    apply_face(family_name, style_name, point_size, false);
}

void Font::apply_face(const QString& family_name, const QString& style_name, float point_size,
                      bool first_face)
{
    d->refresh_held = true;
    d->slanted_family.reset();
    family.set(family_name);
    size.set(point_size);
    resolve(style_name);
    refresh_style_list();
    // A style the family lacks leaves the one it had, or the nearest face of the new family.
    // A font given its first face has had none: it leaves the system's, as a font made with
    // the system's face and then given this one does.
    if ( !style.set(style_name) )
    {
        if ( first_face )
            hold_style(system_face_style());
        keep_style_of_family();
    }
    d->refresh_held = false;
    if ( style.get() != style_name )
        resolve(style.get());
    emit font_changed();
}

void Font::hold_style(const QString& style_name)
{
    // Kept as it is, whether or not the family has it, as a style set for another family is.
    d->styles.push_back(style_name);
    style.set(style_name);
    d->styles.pop_back();
}

void Font::resolve(const QString& style_name)
{
    // A size from a file or a script that no text can have: the text is left out, and said
    // once for the size, not at each change of the other properties.
    const bool unusable = !std::isfinite(size.get()) || size.get() < 0;
    if ( unusable && !d->refused_size_told )
        app::log::Log(QStringLiteral("Font"))
            .log(tr("A text of font size %1 is not drawn").arg(size.get()), app::log::Warning);
    d->refused_size_told = unusable;
    const double resolved = resolvable_size(size.get());
    // A slant the family has no face for is drawn from the upright face, slanted.
    const SlantedFace* slanted = d->slanted_face(family.get(), style_name);
    QFont query = CustomFontDatabase::instance().font(
        family.get(), slanted ? slanted->upright : style_name, resolved);
    QRawFont raw = QRawFont::fromFont(query);

    // A family that is not found may name its style too ("Family Style"). Such a face is
    // taken only from a family whose name starts with the one asked for: none there, no
    // other font need be looked up.
    if ( !raw.familyName().startsWith(query.family()) && some_family_starts_with(query.family()) )
    {
        QFont combined = query;
        combined.setFamily(query.family() + ' ' + query.styleName());
        QRawFont combined_raw = QRawFont::fromFont(combined);
        if ( combined_raw.familyName().startsWith(query.family()) )
        {
            query = combined;
            raw = combined_raw;
        }
    }

    if ( !raw.familyName().startsWith(query.family()) )
        slanted = d->slant_fallback(query, raw, style_name);

    d->set_query(query, raw, factor_to_size(size.get(), resolved),
                 slanted ? slanted->slant : QFont::StyleNormal);
}

void Font::refresh_style_list()
{
    if ( d->resolved_family_matches() )
    {
        d->styles = QFontDatabase::styles(family.get());
        for ( const SlantedFace& face : d->slanted_faces_of(family.get()) )
            d->styles.push_back(face.style);
    }
    else
        d->styles = default_styles();
}

void Font::keep_style_of_family()
{
    if ( d->resolved_family_matches() && !d->styles.empty() && !d->styles.contains(style.get()) )
        style.set(face_named_or_nearest(family.get(), style.get()));
}

void Font::on_family_changed()
{
    refresh_data(true);
}

void Font::on_font_changed()
{
    refresh_data(false);
}

QList<QString> Font::families() const
{
    return QFontDatabase::families();
}

QList<QString> Font::styles() const
{
    return d->styles;
}

QList<int> Font::standard_sizes() const
{
    QList<int> sizes = QFontDatabase::standardSizes();
    int current = d->query.pointSize();
    auto place = std::upper_bound(sizes.begin(), sizes.end(), current);
    if ( place == sizes.begin() || *(place - 1) != current )
        sizes.insert(place, current);
    return sizes;
}

bool Font::valid_style(const QString& style_name) const
{
    return d->styles.contains(style_name);
}

std::vector<Font::LineData> Font::layout(const QString& text) const
{
    const QStringList parts = text.split('\n');

    // Forced line breaks keep every part on its own line, empty parts included; breaking
    // by column counts would let a line swallow the separators after it as white space.
    QString laid_out = text;
    laid_out.replace('\n', QChar::LineSeparator);
    QTextLayout layout(laid_out, d->query);
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);

    std::vector<QTextLine> lines;
    layout.beginLayout();
    for ( int i = 0; i < int(parts.size()); i++ )
    {
        QTextLine line = layout.createLine();
        if ( !line.isValid() )
            break;
        line.setLineWidth(unbounded_line_width);
        line.setLeadingIncluded(true);
        lines.push_back(line);
    }
    layout.endLayout();

    std::vector<LineData> result;
    const double factor = d->factor;
    const double ascent = d->metrics.ascent() * factor;
    double y = 0;
    for ( std::size_t i = 0; i < lines.size(); i++ )
    {
        const QTextLine& line = lines[i];
        const QString& part = parts[int(i)];
        LineData data;
        data.baseline = QPointF(0, y);
        data.bounds = scaled_rect(line.naturalTextRect(), factor);
        data.text = part;
        for ( const QGlyphRun& run : line.glyphRuns(line.textStart(), int(part.size())) )
        {
            // Characters the font lacks come in runs of the face the system fell back on,
            // whose glyph indexes are that face's own.
            const int face = d->face_number(run.rawFont());
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for ( int g = 0; g < int(indexes.size()); g++ )
                data.glyphs.push_back(
                    {indexes[g], positions[g] * factor + QPointF(0, y - ascent), face});
        }
        data.advance = QPointF(line.cursorToX(line.textStart() + int(part.size())) * factor, 0);
        result.push_back(std::move(data));
        y += line_spacing();
    }
    return result;
}

namespace {

/// outline drawn at scale, slanted by shear; outlines are about their origin on the baseline,
/// up being negative y.
QPainterPath mapped_path(const QPainterPath& outline, double scale, double shear)
{
    const auto map = [scale, shear](double x, double y) {
        return QPointF((x - shear * y) * scale, y * scale);
    };
    QPainterPath mapped;
    mapped.reserve(outline.elementCount());
    for ( int i = 0; i < outline.elementCount(); i++ )
    {
        const QPainterPath::Element& element = outline.elementAt(i);
        switch ( element.type )
        {
            case QPainterPath::MoveToElement:
                mapped.moveTo(map(element.x, element.y));
                break;
            case QPainterPath::LineToElement:
                mapped.lineTo(map(element.x, element.y));
                break;
            case QPainterPath::CurveToElement:
            {
                const QPainterPath::Element& c2 = outline.elementAt(i + 1);
                const QPainterPath::Element& end = outline.elementAt(i + 2);
                mapped.cubicTo(map(element.x, element.y), map(c2.x, c2.y), map(end.x, end.y));
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement:
                break;
        }
    }
    return mapped;
}

} // namespace

QPainterPath Font::glyph_outline(const GlyphData& glyph, bool simplify) const
{
    if ( d->factor == 0 )
        return {};
    const std::optional<Private::OutlineSource> source = d->outline_source(glyph.face);
    if ( !source )
        return {};
    const QRawFont& raw_scaled = source->scaled;
    const auto outline = [&] {
        return simplify ? simplified_outlines::outline(raw_scaled, source->key, glyph.glyph)
                        : raw_scaled.pathForGlyph(glyph.glyph);
    };

    double scale = d->factor;
    if ( raw_scaled.pixelSize() != 0 )
        scale *= source->layout.pixelSize() / raw_scaled.pixelSize();
    // Every face of the text leans alike, those fallen back on too: they stand in the same run.
    const double shear = d->synthetic_slant == QFont::StyleNormal ? 0 : synthetic_slant_shear;
    if ( scale == 1 && shear == 0 )
        return outline();
    return simplified_outlines::mapped_outline(
        source->key, glyph.glyph, simplify, scale, shear,
        [&] { return mapped_path(outline(), scale, shear); });
}

const QPainterPath& Font::path_for_glyph(const GlyphData& glyph, CharDataCache& cache,
                                         bool simplify) const
{
    const quint64 key = glyph_key(glyph);
    auto found = cache.find(key);
    if ( found == cache.end() )
        found = cache.insert(key, glyph_outline(glyph, simplify));
    return *found;
}

const QPainterPath& Font::path_for_glyph(quint32 glyph, CharDataCache& cache, bool simplify) const
{
    return path_for_glyph(GlyphData{glyph, {}, 0}, cache, simplify);
}

void Font::from_qfont(const QFont& font)
{
    command::UndoMacroGuard guard(tr("Change Font"), document());
    QFontInfo info(font);
    QString style_name = info.styleName();
    // Qt slants an upright face for a slant the family lacks, as this font does.
    if ( font.style() != QFont::StyleNormal &&
         FaceTraits::of_face(info.family(), style_name).slant == QFont::StyleNormal )
        style_name = slanted_style_name(style_name, font.style());
    family.set_undoable(info.family());
    style.set_undoable(style_name);
    size.set_undoable(float(font.pointSizeF()));
}

void Font::on_transfer(Document* new_document)
{
    if ( document() && d->connected_fonts )
        disconnect(d->font_added_connection);
    d->connected_fonts = nullptr;

    if ( new_document && new_document->assets() )
    {
        if ( FontList* fonts = new_document->assets()->fonts() )
        {
            d->connected_fonts = fonts;
            d->font_added_connection =
                connect(fonts, &FontList::font_added, this, &Font::on_font_added);
        }
    }
}

void Font::on_font_added()
{
    simplified_outlines::clear();
    forget_families();
    refresh_data(true);
    if ( Document* doc = document() )
        emit doc->graphics_invalidated();
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Font)
