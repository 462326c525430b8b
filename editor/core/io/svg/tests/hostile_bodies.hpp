#pragma once

// SVG bodies built to make a reader's work run away, shared by the hostile-input tests (what
// the reader does with them) and the reader's benchmark (how long it takes).
#include <QByteArray>

namespace kelvane::io::svg::test {

/// A rectangle inside depth nested groups.
inline QByteArray deeply_nested_body(int depth)
{
    return QByteArray("<g>").repeated(depth) + "<rect width='1' height='1'/>" +
           QByteArray("</g>").repeated(depth);
}

/// Levels of groups, each using the one below ten times: 10^levels shapes once expanded.
inline QByteArray reference_fan_body(int levels)
{
    QByteArray fan = "<defs><rect id='l0' width='1' height='1'/>";
    for ( int level = 1; level <= levels; level++ )
    {
        fan += "<g id='l" + QByteArray::number(level) + "'>";
        for ( int i = 0; i < 10; i++ )
            fan += "<use xlink:href='#l" + QByteArray::number(level - 1) + "'/>";
        fan += "</g>";
    }
    return fan + "</defs><use xlink:href='#l" + QByteArray::number(levels) + "'/>";
}

} // namespace kelvane::io::svg::test
