#pragma once

#include <QFont>
#include <QString>

namespace kelvane::model {

/**
 * What a face of a family is, as far as choosing among a family's faces goes: its weight
 * (Qt 6 numbers, which are CSS's), its slant told apart as upright, italic or oblique, and its
 * width (QFont::Stretch percentages).
 */
struct FaceTraits
{
    int weight = QFont::Normal;
    QFont::Style slant = QFont::StyleNormal;
    int stretch = QFont::Unstretched;

    /// The traits a style name spells ("Bold Italic", "Condensed Light", "Book", "Normal").
    static FaceTraits from_style_name(const QString& style_name);
    /// The traits of a face the system has: its name's, with the weight and slant the font
    /// database gives it.
    static FaceTraits of_face(const QString& family, const QString& style_name);
};

/**
 * The style name of the face of family nearest to wanted, chosen as CSS chooses: width first,
 * then slant (an italic asked for takes an oblique face before an upright one, and the other
 * way round), then weight. Empty when the system knows no face of the family.
 */
QString nearest_face(const QString& family, const FaceTraits& wanted);

/**
 * style_name when family has a face of that name; otherwise the nearest face to what the name
 * spells, or style_name itself when the system knows no face of the family.
 */
QString face_named_or_nearest(const QString& family, const QString& style_name);

} // namespace kelvane::model
