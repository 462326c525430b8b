#pragma once

#include <memory>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>

#include "editor/core/model/object.hpp"
#include "editor/core/model/property.hpp"
#include "editor/core/model/property_macros.hpp"

namespace kelvane::model {

/**
 * The font of a text shape: family, size, style and line height, resolved through the
 * custom font database; lays text out in lines of positioned glyphs and gives glyph outlines.
 */
class Font : public Object
{
    Q_OBJECT
    KELVANE_OBJECT(Font)

    KELVANE_OPTION_LIST_PROPERTY(QString, QStringList, family, QString(), &Font::on_family_changed, {},
                                 &Font::families, 2, PropertyTraits::Visual)
    KELVANE_OPTION_LIST_PROPERTY(float, QList<int>, size, 32, &Font::on_font_changed, {},
                                 &Font::standard_sizes, 1, PropertyTraits::Visual)
    KELVANE_OPTION_LIST_PROPERTY(QString, QStringList, style, QString(), &Font::on_font_changed,
                                 &Font::valid_style, &Font::styles, 0, PropertyTraits::Visual)
    KELVANE_PROPERTY(float, line_height, 1, &Font::on_font_changed, {},
                     PropertyTraits::Visual | PropertyTraits::Percent)

public:
    struct GlyphData
    {
        quint32 glyph = 0;
        QPointF position;
    };

    struct LineData
    {
        std::vector<GlyphData> glyphs;
        QRectF bounds;
        QPointF baseline;
        QPointF advance;
        QString text;
    };

    using CharDataCache = QHash<quint32, QPainterPath>;

    explicit Font(Document* document);
    ~Font() override;

    QString type_name_human() const override;

    const QFont& query() const;
    const QRawFont& raw_font() const;
    const QFontMetricsF& metrics() const;

    double line_spacing() const;
    double line_spacing_unscaled() const;

    std::vector<LineData> layout(const QString& text) const;
    QPainterPath path_for_glyph(quint32 glyph, CharDataCache& cache, bool simplify) const;

    void from_qfont(const QFont& font);

    QStringList families() const;
    QStringList styles() const;
    QList<int> standard_sizes() const;
    bool valid_style(const QString& style) const;

    void refresh_data(bool update_styles);

signals:
    void font_changed();

protected:
    void on_transfer(Document* document) override;

private:
    void on_family_changed();
    void on_font_changed();
    void refresh_styles();
    void on_font_added();
    QPainterPath glyph_outline(quint32 glyph, bool simplify) const;

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::model
