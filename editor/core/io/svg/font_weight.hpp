#pragma once

#include <algorithm>
#include <array>
#include <utility>

#include <QFont>

namespace kelvane::io::svg {

/**
 * Font weights between CSS (100 to 900, 400 normal, 700 bold) and Qt 6 (1 to 1000, with the
 * same named weights at the same numbers). Both readers and writers convert here.
 */
struct WeightConverter
{
    /// The Qt weight of a CSS weight: the same number, kept within Qt's range.
    static int css_to_qt(int css) { return std::clamp(css, 1, 1000); }
    /// The CSS weight of a Qt weight: the nearest hundred from 100 to 900.
    static int qt_to_css(int qt) { return std::clamp((qt + 50) / 100 * 100, 100, 900); }
};

/// The CSS font-stretch keywords and the QFont::Stretch widths they name.
inline constexpr std::array<std::pair<const char*, int>, 9> stretch_keywords{{
    {"ultra-condensed", QFont::UltraCondensed},
    {"extra-condensed", QFont::ExtraCondensed},
    {"condensed", QFont::Condensed},
    {"semi-condensed", QFont::SemiCondensed},
    {"normal", QFont::Unstretched},
    {"semi-expanded", QFont::SemiExpanded},
    {"expanded", QFont::Expanded},
    {"extra-expanded", QFont::ExtraExpanded},
    {"ultra-expanded", QFont::UltraExpanded},
}};

} // namespace kelvane::io::svg
