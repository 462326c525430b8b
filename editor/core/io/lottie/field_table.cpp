/*
 * Converts values between the model's form and Lottie's, and lists by class name which Lottie key
 * belongs to which model property. A table row may carry a transform object, whose to_lottie
 * serves writing and from_lottie reading; a row without one passes values through. The transforms
 * ignore the time argument and change no state. The gradient transform stands in no row: it is
 * made with a stop count and merges separate colour and opacity stops into one list. The field
 * table and the shape type lookup are built on first use from the constants here and only read
 * afterwards.
 */
#include "editor/core/io/lottie/field_table.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QColor>
#include <QGradientStops>
#include <QHash>

namespace kelvane::io::lottie::detail {

// A model value without an entry is written as 0.
QVariant EnumMap::to_lottie(const QVariant& value, double) const
{
    return values.value(value.toInt(), 0);
}

QVariant EnumMap::from_lottie(const QVariant& value, double) const
{
    const int lottie = value.toInt();
    // QMap iterates in ascending key order, so if two model values shared a code, the smaller
    // would win. With cap_map, code 3 passes key 0 and stops at 16; an unlisted code such as 5
    // falls through to 0.
    for ( auto it = values.begin(); it != values.end(); ++it )
        if ( it.value() == lottie )
            return it.key();
    return 0;
}

QVariant IntBool::to_lottie(const QVariant& value, double) const
{
    // Returned as an int, so the variant holds 0 or 1 and not a bool.
    return int(value.toBool());
}

QVariant IntBool::from_lottie(const QVariant& value, double) const
{
    // Any non-zero number reads as true; a value that does not convert gives 0 from toInt and so
    // reads as false.
    return value.toInt() != 0;
}

QVariant FloatMult::to_lottie(const QVariant& value, double) const
{
    // With a factor of 100, an opacity of 0.25 becomes 25.
    return value.toFloat() * factor;
}

QVariant FloatMult::from_lottie(const QVariant& value, double) const
{
    // The inverse of to_lottie: 180 with a factor of 360 gives 0.5. The factor must not be zero;
    // the table uses 100 and 360.
    return value.toFloat() / factor;
}

QVariant WholeCount::to_lottie(const QVariant& value, double) const
{
    // Passed on unchanged, as the whole part is taken on reading only.
    return value;
}

QVariant WholeCount::from_lottie(const QVariant& value, double) const
{
    // Rounds towards minus infinity rather than zero, so -0.5 gives -1. The variant still holds a
    // double.
    return std::floor(value.toDouble());
}

QVariant GradientLoad::to_lottie(const QVariant&, double) const
{
    // This transform only reads: writing gives an invalid QVariant whatever the value.
    return {};
}

namespace {

/// A stop list's value at an offset, from stops sorted by offset: the ends hold outside them.
template <class Value, class At, class Mix>
Value value_at(int count, double offset, At at, Mix mix)
{
    // Finds the first stop not below the offset. Where several stops share the offset asked for,
    // the first of them is the one found.
    int after = 0;
    while ( after < count && at(after).first < offset )
        after++;
    // Also reached with a count of 0, where at(0) would index a missing stop, so callers must pass
    // at least one.
    if ( after == 0 )
        return at(0).second;
    if ( after == count )
        return at(count - 1).second;
    const auto [start, start_value] = at(after - 1);
    const auto [end, end_value] = at(after);
    // The search leaves start < offset <= end, so the factor lies above 0 and reaches 1 on an
    // exact hit. Stops at 0.2 and 0.6 asked at 0.3 give 0.25.
    const double factor = end > start ? (offset - start) / (end - start) : 1;
    return mix(start_value, end_value, factor);
}

/// Opacities outside 0 to 1 (a file's, or an overshooting easing's) are held at the ends, as
/// QColor would after warning about each.
void set_stop_opacity(QColor& colour, float opacity)
{
    colour.setAlphaF(std::clamp(opacity, 0.f, 1.f));
}

} // namespace

// The list holds count groups of offset, red, green and blue, followed by pairs of offset and
// opacity up to its end.
QVariant GradientLoad::from_lottie(const QVariant& value, double) const
{
    const QVariantList list = value.toList();
    // In 64 bits: a count read from a file may be near the int range.
    const qint64 stop_count = std::max(count, 0);
    // The lambdas below index the list unchecked and rely on this test. Two colour stops need at
    // least 8 values.
    if ( list.size() < stop_count * 4 )
        return {};
    const auto colour = [&](qint64 i) {
        return QColor::fromRgbF(list[i * 4 + 1].toFloat(), list[i * 4 + 2].toFloat(),
                                list[i * 4 + 3].toFloat());
    };
    // Whatever follows the colours is opacity pairs, and a leftover single value is dropped: 13
    // values with two colour stops give (13 - 8) / 2 = 2 pairs.
    const qint64 opacity_count = (list.size() - stop_count * 4) / 2;
    const auto opacity_offset = [&](qint64 i) { return list[stop_count * 4 + i * 2].toDouble(); };
    const auto opacity = [&](qint64 i) { return list[stop_count * 4 + i * 2 + 1].toFloat(); };

    // Opacity stops have offsets of their own: where they sit on the colour stops, each
    // colour stop takes its opacity; elsewhere both lists are kept, each stop taking the
    // other list's value at its offset, so the gradient fades where the file says.
    bool paired = opacity_count == 0 || opacity_count == stop_count;
    // One offset differing by 1e-6 or more ends the loop and sends both lists to the merge below.
    for ( qint64 i = 0; paired && opacity_count && i < stop_count; i++ )
        paired = std::abs(opacity_offset(i) - list[i * 4].toDouble()) < 1e-6;

    QGradientStops stops;
    if ( paired || stop_count == 0 )
    {
        stops.reserve(stop_count);
        // With colour stops present, paired leaves only two cases: one opacity for each stop, or
        // none at all, which makes the stops opaque.
        const bool has_alpha = opacity_count == stop_count;
        for ( qint64 i = 0; i < stop_count; i++ )
        {
            QColor stop_colour = colour(i);
            set_stop_opacity(stop_colour, has_alpha ? opacity(i) : 1.f);
            stops.push_back({list[i * 4].toDouble(), stop_colour});
        }
        return QVariant::fromValue(stops);
    }

    // From here on neither list is empty, as value_at requires: no colour stops or no opacity
    // stops would have returned above.
    const auto colour_stop = [&](int i) { return std::pair(list[i * 4].toDouble(), colour(i)); };
    const auto opacity_stop = [&](int i) { return std::pair(opacity_offset(i), opacity(i)); };
    // Mixes red, green and blue only; the result is opaque until set_stop_opacity gives it the
    // opacity stop's own value.
    const auto mix_colours = [](const QColor& a, const QColor& b, double f) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * f),
                                float(a.greenF() + (b.greenF() - a.greenF()) * f),
                                float(a.blueF() + (b.blueF() - a.blueF()) * f));
    };
    const auto mix_opacities = [](float a, float b, double f) { return float(a + (b - a) * f); };
    stops.reserve(stop_count + opacity_count);
    // Nothing is merged away, so the result has stop_count + opacity_count stops. Colours at 0 and
    // 1 with opacities at 0, 0.5 and 1 give five stops, at 0, 0, 0.5, 1 and 1.
    for ( int i = 0; i < int(stop_count); i++ )
    {
        QColor stop_colour = colour(i);
        set_stop_opacity(stop_colour, value_at<float>(int(opacity_count), list[i * 4].toDouble(),
                                                      opacity_stop, mix_opacities));
        stops.push_back({list[i * 4].toDouble(), stop_colour});
    }
    // Added after the colour stops, so at equal offsets the stable sort keeps the colour stop
    // first.
    for ( int i = 0; i < int(opacity_count); i++ )
    {
        QColor stop_colour =
            value_at<QColor>(int(stop_count), opacity_offset(i), colour_stop, mix_colours);
        set_stop_opacity(stop_colour, opacity(i));
        stops.push_back({opacity_offset(i), stop_colour});
    }
    // Stable, so the count and order of the stops hold from one keyframe to the next.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return QVariant::fromValue(stops);
}

namespace {

using L = QList<FieldInfo>;

// Entries made here and by ignored carry a key and a mode but no model property name, and are not
// essential.
FieldInfo custom(const char* key)
{
    return FieldInfo(QString::fromLatin1(key), Custom);
}
FieldInfo ignored(const char* key)
{
    return FieldInfo(QString::fromLatin1(key), Ignored);
}
// Always in Auto mode; a row needing AnimatedToStatic has to call the FieldInfo constructor
// itself, as ZigZag's "pt" does.
FieldInfo row(const char* key, const char* name, bool essential = true)
{
    return FieldInfo(QString::fromLatin1(key), QString::fromLatin1(name), Auto, essential);
}
// Chosen when the third argument is a ValueTransform such as IntBool(), which converts to
// TransformFunc but not to bool. These rows are always essential.
FieldInfo row(const char* key, const char* name, TransformFunc transform)
{
    return FieldInfo(QString::fromLatin1(key), QString::fromLatin1(name), std::move(transform),
                     true);
}

// Model enumerator values on the left, Lottie codes on the right.
const EnumMap reversed_map({{0, 1}, {1, 3}});
// build_fields copies these maps into its rows, so the table must first be used after this file's
// constants have been constructed.
const EnumMap fill_rule_map({{1, 1}, {0, 2}});
const EnumMap cap_map({{0, 1}, {32, 2}, {16, 3}});
// Shared by Stroke and OffsetPath, so a change here affects both.
const EnumMap join_map({{0, 1}, {128, 2}, {64, 3}});

// A key has meaning only within its class: "r" is the rotation of a Transform, the fill rule of a
// Fill and the radius of RoundCorners.
QMap<QString, QList<FieldInfo>> build_fields()
{
    return {
        {"DocumentNode", L{row("nm", "name", false), row("mn", "uuid", false)}},
        {"Composition",
         L{
             custom("layers"), custom("id"),       custom("op"),           custom("ip"),
             custom("v"),      row("fr", "fps"),   row("w", "width"),      row("h", "height"),
             ignored("ddd"),   ignored("assets"),  ignored("comps"),       ignored("fonts"),
             ignored("chars"), ignored("markers"), ignored("motion_blur"), ignored("tgs"),
             custom("meta"),   ignored("props"),   ignored("slots"),
         }},
        {"__Layer__",
         L{
             custom("op"),
             custom("ip"),
             ignored("ddd"),
             custom("hd"),
             custom("ty"),
             custom("parent"),
             ignored("sr"),
             custom("ks"),
             row("ao", "auto_orient", IntBool()),
             custom("st"),
             ignored("bm"),
             ignored("tt"),
             ignored("td"),
             ignored("tp"),
             custom("ind"),
             ignored("cl"),
             ignored("ln"),
             custom("hasMasks"),
             custom("masksProperties"),
             ignored("ef"),
             ignored("bounds"),
             ignored("ct"),
         }},
        {"Transform",
         L{
             row("a", "anchor_point"),
             custom("px"),
             custom("py"),
             custom("pz"),
             row("p", "position"),
             row("s", "scale"),
             row("r", "rotation"),
             custom("rx"),
             custom("ry"),
             custom("rz"),
             ignored("o"),
             ignored("sk"),
             ignored("sa"),
             ignored("nm"),
         }},
        {"ShapeElement",
         L{custom("ty"), ignored("ix"), ignored("cix"), ignored("bm"), custom("hd")}},
        {"Shape", L{row("d", "reversed", reversed_map), custom("closed")}},
        {"Rect", L{row("p", "position"), row("s", "size"), row("r", "rounded")}},
        {"Ellipse", L{row("p", "position"), row("s", "size")}},
        {"Path", L{row("ks", "shape"), ignored("ind")}},
        {"PolyStar",
         L{
             row("p", "position"),
             row("or", "outer_radius"),
             row("ir", "inner_radius"),
             row("is", "inner_roundness", FloatMult(100)),
             row("os", "outer_roundness", FloatMult(100)),
             row("r", "angle"),
             row("pt", "points", WholeCount()),
             row("sy", "type"),
         }},
        {"Group", L{ignored("np"), custom("it")}},
        {"Styler", L{row("o", "opacity", FloatMult(100)), custom("c"), custom("fillEnabled")}},
        {"Fill", L{row("r", "fill_rule", fill_rule_map)}},
        {"Stroke",
         L{
             row("lc", "cap", cap_map),
             row("lj", "join", join_map),
             row("ml", "miter_limit"),
             custom("ml2"),
             row("w", "width"),
             ignored("d"),
         }},
        {"Bitmap", L{row("h", "height"), row("w", "width"), custom("id"), custom("p"), custom("u"),
                     custom("e")}},
        {"Gradient",
         L{
             row("s", "start_point"),
             row("e", "end_point"),
             row("t", "type"),
             custom("h"),
             custom("a"),
             custom("g"),
         }},
        {"PreCompLayer", L{custom("refId"), custom("w"), custom("h"), ignored("tm")}},
        {"Repeater", L{row("c", "copies"), row("o", "offset"), ignored("m"), custom("tr")}},
        {"Trim",
         L{
             row("s", "start", FloatMult(100)),
             row("e", "end", FloatMult(100)),
             row("o", "offset", FloatMult(360)),
             row("m", "multiple"),
         }},
        {"InflateDeflate", L{row("a", "amount", FloatMult(100))}},
        {"RoundCorners", L{row("r", "radius")}},
        {"OffsetPath",
         L{row("a", "amount"), row("lj", "join", join_map), row("ml", "miter_limit")}},
        {"ZigZag",
         L{
             row("s", "amplitude"),
             row("r", "frequency"),
             FieldInfo(QStringLiteral("pt"), QStringLiteral("style"), AnimatedToStatic, false),
         }},
    };
}

} // namespace

// A function-local static is built once, even with several threads asking, and stays in place, so
// iterators handed out by FieldTable remain valid while the program runs.
const FieldTable::Map& FieldTable::map()
{
    static const Map table = build_fields();
    return table;
}

// Has no data members, so constructing it does not build the table. The extern declaration in the
// header gives this const object its external linkage.
const FieldTable fields;

// Group and Layer share "gr", so this map cannot be inverted without choosing between them;
// shape_class does that.
const QMap<QString, QString> shape_types = {
    {"Rect", "rc"},       {"PolyStar", "sr"}, {"Ellipse", "el"},      {"Path", "sh"},
    {"Group", "gr"},      {"Layer", "gr"},    {"Fill", "fl"},         {"Stroke", "st"},
    {"Trim", "tm"},       {"Repeater", "rp"}, {"RoundCorners", "rd"}, {"InflateDeflate", "pb"},
    {"OffsetPath", "op"}, {"ZigZag", "zz"},
};

// Keyed the other way round from shape_types: type first, then class.
const QMap<QString, QString> shape_types_repeat = {{"gf", "Fill"}, {"gs", "Stroke"}};

const QMap<int, QString> unsupported_layers = {
    {6, "Audio"},
    {7, "Pholder Video"},
    {8, "Image Sequence"},
    {9, "Video"},
};

QString shape_class(const QString& type)
{
    // By type, made once: a class found from its type in shape_types walks the whole table,
    // for every shape of every file. The first class of a type in shape_types wins.
    static const QHash<QString, QString> classes = [] {
        QHash<QString, QString> by_type;
        // Goes through class names in sorted order, so "gr" is taken by Group before Layer is
        // reached.
        for ( auto it = shape_types.begin(); it != shape_types.end(); ++it )
            if ( !by_type.contains(it.value()) )
                by_type.insert(it.value(), it.key());
        // Added second, so a type already present in shape_types would keep its class.
        for ( auto it = shape_types_repeat.begin(); it != shape_types_repeat.end(); ++it )
            if ( !by_type.contains(it.key()) )
                by_type.insert(it.key(), it.value());
        return by_type;
    }();
    // An unknown type gives an empty string and adds nothing to the hash.
    return classes.value(type);
}

} // namespace kelvane::io::lottie::detail
