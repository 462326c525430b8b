#pragma once

#include <vector>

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
 * A face a family lacks that is drawn from one of its upright faces slanted, as text renderers
 * draw the italic of a family that has none: its style name, the face it is drawn from and the
 * slant it is drawn at.
 */
struct SlantedFace
{
    QString style;
    QString upright;
    QFont::Style slant = QFont::StyleItalic;
};

/**
 * The style name of the face of family nearest to wanted, chosen as CSS chooses: width first,
 * then slant (an italic asked for takes an oblique face before an upright one, and the other
 * way round), then weight. Empty when the system knows no face of the family.
 */
QString nearest_face(const QString& family, const FaceTraits& wanted);

/**
 * The name of a face of family that gives wanted: the nearest face, or, when that face is
 * upright but a slant is asked for, the slanted face drawn from it (see slanted_faces). Empty
 * when the system knows no face of the family.
 */
QString face_for(const QString& family, const FaceTraits& wanted);

/**
 * face_for, or for a family the system knows no face of, the style of wanted's weight and
 * slant among those such a family offers ("Bold Italic", "Normal Italic").
 */
QString style_for(const QString& family, const FaceTraits& wanted);

/// "Italic" or "Oblique" after an upright face's name; alone for a face of the regular weight.
QString slanted_style_name(const QString& upright, QFont::Style slant);

/**
 * The faces family is drawn slanted in: the italic and the oblique of each of its upright faces
 * for which the family has no face to give that slant, in the order of the family's faces.
 */
std::vector<SlantedFace> slanted_faces(const QString& family);

/// Forgets the faces of the families looked up above, which are kept while the fonts the system
/// and documents bring do not change (and forgotten by themselves when the application's do).
void forget_families();

/**
 * style_name when family has a face of that name; otherwise the face for what the name spells
 * (face_for), or style_name itself when the system knows no face of the family.
 */
QString face_named_or_nearest(const QString& family, const QString& style_name);

} // namespace kelvane::model
