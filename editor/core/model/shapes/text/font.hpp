#pragma once

#include <memory>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>

#include "editor/core/model/object.hpp"
#include "editor/core/model/property_macros.hpp"

namespace kelvane::model {

/**
 * The font of a text shape: family, size, style and line height as properties, resolved
 * into a Qt font through the custom font database (so fonts embedded in the document are
 * found by family or alias), with the option lists editors show, the line layout of a text
 * into positioned glyphs, and glyph outlines.
 */
class Font : public Object
{
    Q_OBJECT
    KELVANE_OBJECT(Font)

    KELVANE_OPTION_LIST_PROPERTY(QString, QList<QString>, family, QString(),
                                 &Font::on_family_changed, {}, &Font::families,
                                 OptionListPropertyBase::FontFamily, PropertyTraits::Visual)
    Q_PROPERTY(QVariantList family_options READ family_options)
    KELVANE_OPTION_LIST_PROPERTY(float, QList<int>, size, 32.f, &Font::on_font_changed, {},
                                 &Font::standard_sizes, OptionListPropertyBase::AnyValue,
                                 PropertyTraits::Visual)
    Q_PROPERTY(QVariantList size_options READ size_options)
    KELVANE_OPTION_LIST_PROPERTY(QString, QList<QString>, style, QString(), &Font::on_font_changed,
                                 &Font::valid_style, &Font::styles,
                                 OptionListPropertyBase::NoOptionFlags, PropertyTraits::Visual)
    Q_PROPERTY(QVariantList style_options READ style_options)
    KELVANE_PROPERTY(float, line_height, 1.f, &Font::on_font_changed, {},
                     PropertyTraits::Visual | PropertyTraits::Percent)

public:
    /**
     * One positioned glyph: the face it is of, its index in that face and where its origin
     * goes. Face 0 is the font's own; a character the font lacks is laid out in a face the
     * system falls back on, numbered from 1 in the order the font met them since it was last
     * resolved. An index means a glyph only together with its face.
     */
    struct GlyphData
    {
        quint32 glyph = 0;
        QPointF position;
        int face = 0;
    };

    /// One laid-out line of text.
    struct LineData
    {
        std::vector<GlyphData> glyphs;
        QRectF bounds;
        QPointF baseline;
        QPointF advance;
        QString text;
    };

    /// Outlines by face and glyph index (see glyph_key), owned by the caller; use one cache per
    /// simplify value.
    using CharDataCache = QHash<quint64, QPainterPath>;

    /// The key of a glyph in a CharDataCache: a glyph of the font's own face has its index.
    static quint64 glyph_key(const GlyphData& glyph)
    {
        return quint64(glyph.face) << 32 | glyph.glyph;
    }

    /// A face asked for: family, style name and point size.
    struct Face
    {
        QString family;
        QString style;
        float size = 0;
    };

    /**
     * While one is alive on a thread, the next font built there starts with face rather than
     * the system's face, as if given it by set_face: a reader that makes a text for a face
     * it has worked out resolves that face alone.
     */
    class FirstFace
    {
    public:
        explicit FirstFace(const Face& face);
        ~FirstFace();
        FirstFace(const FirstFace&) = delete;
        FirstFace& operator=(const FirstFace&) = delete;

    private:
        Face face_;
    };

    /// The system's family and face, at the size a text has before it is given one, or the
    /// face of a FirstFace.
    explicit Font(Document* document);
    ~Font() override;

    QString type_name_human() const override;

    /// The font asked of Qt: at the size property, or at the nearest size Qt can resolve.
    const QFont& query() const;
    const QRawFont& raw_font() const;
    const QFontMetricsF& metrics() const;
    /**
     * The slant the text is drawn at by slanting the face of query(): italic or oblique when
     * the style is a face the family lacks that is drawn from an upright one (see
     * slanted_faces), StyleNormal otherwise. Outlines come slanted; query() stays upright.
     */
    QFont::Style synthetic_slant() const;
    /// query() asking for the slant of the style, the synthetic one included.
    QFont asked_font() const;
    /// From the size of query() to the size the text is drawn at, by which layout and
    /// outlines are scaled: 1 but for sizes Qt does not resolve, 0 for a size that is not a
    /// finite positive number.
    double size_factor() const;

    /// Distance between two baselines: line_height times ascent plus descent.
    double line_spacing() const;
    /// Ascent plus descent, without the line height factor.
    double line_spacing_unscaled() const;

    std::vector<LineData> layout(const QString& text) const;
    /// The outline of a laid-out glyph, from the face it was laid out in.
    const QPainterPath& path_for_glyph(const GlyphData& glyph, CharDataCache& cache,
                                       bool simplify) const;
    /// The outline of a glyph of the font's own face.
    const QPainterPath& path_for_glyph(quint32 glyph, CharDataCache& cache, bool simplify) const;

    /**
     * Sets family, size and style at once and resolves the font once, as setting them one
     * after the other would leave it: a style the family lacks keeps the style before, or
     * the family's face nearest to it. Not undoable, for fonts being built.
     */
    void set_face(const QString& family_name, const QString& style_name, float point_size);

    /// Sets family, style and size from a Qt font as one undo step.
    void from_qfont(const QFont& font);

    QList<QString> families() const;
    QList<QString> styles() const;
    QList<int> standard_sizes() const;
    bool valid_style(const QString& style) const;

    void refresh_data(bool update_styles);

    QVariantList family_options() const { return family.value_options(); }
    QVariantList size_options() const { return size.value_options(); }
    QVariantList style_options() const { return style.value_options(); }

signals:
    void font_changed();

protected:
    void on_transfer(Document* document) override;

private:
    void on_family_changed();
    void on_font_changed();
    /// set_face, for a font that has had a face before or (first_face) for one that has not.
    void apply_face(const QString& family_name, const QString& style_name, float point_size,
                    bool first_face);
    /// Sets the style to style_name, whether or not the family has such a face.
    void hold_style(const QString& style_name);
    /// The font asked of Qt for the family, size and the style named, with its raw fonts.
    void resolve(const QString& style_name);
    /// The styles editors offer: the faces of a family the system has, or every weight name.
    void refresh_style_list();
    /// Moves a style the resolved family lacks to the family's face nearest to it.
    void keep_style_of_family();
    QPainterPath glyph_outline(const GlyphData& glyph, bool simplify) const;
    void on_font_added();

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::model
