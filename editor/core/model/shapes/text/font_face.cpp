#include "editor/core/model/shapes/text/font_face.hpp"

#include <array>
#include <climits>
#include <cstdlib>
#include <utility>

#include <QFontDatabase>
#include <QStringList>

namespace kelvane::model {

namespace {

// Words of style names, matched without case and blanks ("Extra Light" is "extralight").
constexpr std::array<std::pair<const char*, int>, 17> weight_words{{
    {"thin", QFont::Thin},
    {"hairline", QFont::Thin},
    {"extralight", QFont::ExtraLight},
    {"ultralight", QFont::ExtraLight},
    {"light", QFont::Light},
    {"normal", QFont::Normal},
    {"regular", QFont::Normal},
    {"book", QFont::Normal},
    {"roman", QFont::Normal},
    {"medium", QFont::Medium},
    {"semibold", QFont::DemiBold},
    {"demibold", QFont::DemiBold},
    {"bold", QFont::Bold},
    {"extrabold", QFont::ExtraBold},
    {"ultrabold", QFont::ExtraBold},
    {"black", QFont::Black},
    {"heavy", QFont::Black},
}};

constexpr std::array<std::pair<const char*, int>, 10> stretch_words{{
    {"ultracondensed", QFont::UltraCondensed},
    {"extracondensed", QFont::ExtraCondensed},
    {"semicondensed", QFont::SemiCondensed},
    {"condensed", QFont::Condensed},
    {"narrow", QFont::Condensed},
    {"semiexpanded", QFont::SemiExpanded},
    {"ultraexpanded", QFont::UltraExpanded},
    {"extraexpanded", QFont::ExtraExpanded},
    {"expanded", QFont::Expanded},
    {"wide", QFont::Expanded},
}};

// The value of the longest word of the list found in a squeezed name, or fallback.
template <std::size_t N>
int find_word(const QString& squeezed, const std::array<std::pair<const char*, int>, N>& words,
              int fallback)
{
    int found = fallback;
    qsizetype longest = 0;
    for ( const auto& [word, value] : words )
    {
        const QLatin1String text(word);
        if ( text.size() > longest && squeezed.contains(text) )
        {
            found = value;
            longest = text.size();
        }
    }
    return found;
}

// How far a face's slant is from the one asked for: 0 for the same, then the order in which
// CSS falls back.
int slant_distance(QFont::Style wanted, QFont::Style face)
{
    if ( wanted == face )
        return 0;
    if ( wanted == QFont::StyleNormal )
        return face == QFont::StyleOblique ? 1 : 2;
    return face == QFont::StyleNormal ? 2 : 1;
}

// How far a face's weight is from the one asked for, in CSS's order of preference: for 400
// and 500 the other of the two first, then lighter faces, then heavier; lighter faces first
// below 400, heavier ones first above 500.
int weight_distance(int wanted, int face)
{
    const int gap = std::abs(face - wanted);
    if ( wanted >= 400 && wanted <= 500 && face >= 400 && face <= 500 )
        return gap;
    const bool prefers_lighter = wanted <= 500;
    const bool lighter = face < wanted;
    return (lighter == prefers_lighter ? 1000 : 2000) + gap;
}

// Narrower faces first for a normal or narrower width, wider ones first above it.
int stretch_distance(int wanted, int face)
{
    const int gap = std::abs(face - wanted);
    if ( gap == 0 )
        return 0;
    const bool narrower = face < wanted;
    return ((narrower == (wanted <= QFont::Unstretched)) ? 0 : 1000) + gap;
}

} // namespace

FaceTraits FaceTraits::from_style_name(const QString& style_name)
{
    QString squeezed = style_name.toLower();
    squeezed.remove(QLatin1Char(' '));
    squeezed.remove(QLatin1Char('-'));
    FaceTraits traits;
    traits.weight = find_word(squeezed, weight_words, QFont::Normal);
    traits.stretch = find_word(squeezed, stretch_words, QFont::Unstretched);
    if ( squeezed.contains(QLatin1String("italic")) )
        traits.slant = QFont::StyleItalic;
    else if ( squeezed.contains(QLatin1String("oblique")) ||
              squeezed.contains(QLatin1String("slanted")) )
        traits.slant = QFont::StyleOblique;
    return traits;
}

FaceTraits FaceTraits::of_face(const QString& family, const QString& style_name)
{
    FaceTraits traits = from_style_name(style_name);
    traits.weight = QFontDatabase::weight(family, style_name);
    if ( traits.slant == QFont::StyleNormal && QFontDatabase::italic(family, style_name) )
        traits.slant = QFont::StyleItalic;
    return traits;
}

QString nearest_face(const QString& family, const FaceTraits& wanted)
{
    QString best;
    std::array<int, 3> best_distance{INT_MAX, INT_MAX, INT_MAX};
    for ( const QString& style : QFontDatabase::styles(family) )
    {
        const FaceTraits face = FaceTraits::of_face(family, style);
        const std::array<int, 3> distance{stretch_distance(wanted.stretch, face.stretch),
                                          slant_distance(wanted.slant, face.slant),
                                          weight_distance(wanted.weight, face.weight)};
        if ( distance < best_distance )
        {
            best_distance = distance;
            best = style;
        }
    }
    return best;
}

QString face_named_or_nearest(const QString& family, const QString& style_name)
{
    if ( QFontDatabase::styles(family).contains(style_name) )
        return style_name;
    const QString nearest = nearest_face(family, FaceTraits::from_style_name(style_name));
    return nearest.isEmpty() ? style_name : nearest;
}

} // namespace kelvane::model
