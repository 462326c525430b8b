#include "editor/core/model/shapes/text/font_face.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <utility>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QMetaEnum>
#include <QPointer>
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

/// One face of a family, with what it is.
struct ListedFace
{
    QString style;
    FaceTraits traits;
};

/// The faces of the families looked up, kept while the fonts do not change: every text of a
/// document looks its family up, most of them the same few.
struct FaceStore
{
    std::mutex mutex;
    QHash<QString, std::vector<ListedFace>> families;
    /// The application whose font changes empty the store.
    QPointer<QGuiApplication> watched;
};

FaceStore& face_store()
{
    static FaceStore instance;
    return instance;
}

std::vector<ListedFace> faces_of(const QString& family)
{
    FaceStore& store = face_store();
    {
        const std::lock_guard lock(store.mutex);
        if ( qGuiApp && store.watched != qGuiApp )
        {
            store.watched = qGuiApp;
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                             &forget_families);
        }
        const auto found = store.families.constFind(family);
        if ( found != store.families.constEnd() )
            return *found;
    }
    std::vector<ListedFace> faces;
    for ( const QString& style : QFontDatabase::styles(family) )
        faces.push_back({style, FaceTraits::of_face(family, style)});
    const std::lock_guard lock(store.mutex);
    store.families.insert(family, faces);
    return faces;
}

/// The face of faces nearest to wanted (see nearest_face); faces.end() when there are none.
std::vector<ListedFace>::const_iterator nearest_of(const std::vector<ListedFace>& faces,
                                                   const FaceTraits& wanted)
{
    auto best = faces.end();
    std::array<int, 3> best_distance{INT_MAX, INT_MAX, INT_MAX};
    for ( auto face = faces.begin(); face != faces.end(); ++face )
    {
        const std::array<int, 3> distance{stretch_distance(wanted.stretch, face->traits.stretch),
                                          slant_distance(wanted.slant, face->traits.slant),
                                          weight_distance(wanted.weight, face->traits.weight)};
        if ( distance < best_distance )
        {
            best_distance = distance;
            best = face;
        }
    }
    return best;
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
    const std::vector<ListedFace> faces = faces_of(family);
    const auto nearest = nearest_of(faces, wanted);
    return nearest == faces.end() ? QString() : nearest->style;
}

QString face_for(const QString& family, const FaceTraits& wanted)
{
    const std::vector<ListedFace> faces = faces_of(family);
    const auto nearest = nearest_of(faces, wanted);
    if ( nearest == faces.end() )
        return {};
    if ( wanted.slant != QFont::StyleNormal && nearest->traits.slant == QFont::StyleNormal )
        return slanted_style_name(nearest->style, wanted.slant);
    return nearest->style;
}

QString style_for(const QString& family, const FaceTraits& wanted)
{
    const QString face = face_for(family, wanted);
    if ( !face.isEmpty() )
        return face;
    // Such a family offers the weights by their names in QFont, each also " Italic" and
    // " Oblique" (see Font::styles()): Qt's own name for an italic of normal weight, "Italic",
    // is none of them, and the text lost its slant.
    const int weight = std::clamp((wanted.weight + 50) / 100 * 100, 100, 900);
    QString name =
        QString::fromLatin1(QMetaEnum::fromType<QFont::Weight>().valueToKey(weight));
    if ( wanted.slant == QFont::StyleItalic )
        name += QLatin1String(" Italic");
    else if ( wanted.slant == QFont::StyleOblique )
        name += QLatin1String(" Oblique");
    return name;
}

QString slanted_style_name(const QString& upright, QFont::Style slant)
{
    const QString suffix =
        slant == QFont::StyleOblique ? QStringLiteral("Oblique") : QStringLiteral("Italic");
    QString squeezed = upright.toLower();
    squeezed.remove(QLatin1Char(' '));
    for ( const char* regular : {"regular", "normal", "book", "roman"} )
        if ( squeezed == QLatin1String(regular) )
            return suffix;
    return upright + QLatin1Char(' ') + suffix;
}

std::vector<SlantedFace> slanted_faces(const QString& family)
{
    const std::vector<ListedFace> faces = faces_of(family);
    std::vector<SlantedFace> slanted;
    const auto taken = [&](const QString& name) {
        return std::any_of(faces.begin(), faces.end(),
                           [&](const ListedFace& face) { return face.style == name; }) ||
               std::any_of(slanted.begin(), slanted.end(),
                           [&](const SlantedFace& face) { return face.style == name; });
    };
    for ( const ListedFace& face : faces )
    {
        if ( face.traits.slant != QFont::StyleNormal )
            continue;
        for ( const QFont::Style slant : {QFont::StyleItalic, QFont::StyleOblique} )
        {
            FaceTraits wanted = face.traits;
            wanted.slant = slant;
            if ( nearest_of(faces, wanted)->traits.slant != QFont::StyleNormal )
                continue;
            QString name = slanted_style_name(face.style, slant);
            if ( !taken(name) )
                slanted.push_back({std::move(name), face.style, slant});
        }
    }
    return slanted;
}

void forget_families()
{
    FaceStore& store = face_store();
    const std::lock_guard lock(store.mutex);
    store.families.clear();
}

QString face_named_or_nearest(const QString& family, const QString& style_name)
{
    const std::vector<ListedFace> faces = faces_of(family);
    if ( std::any_of(faces.begin(), faces.end(),
                     [&](const ListedFace& face) { return face.style == style_name; }) )
        return style_name;
    const QString face = face_for(family, FaceTraits::from_style_name(style_name));
    return face.isEmpty() ? style_name : face;
}

} // namespace kelvane::model
