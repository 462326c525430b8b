#pragma once

// Texts that differ only in names made anew on each run (uuids) compare once each name is
// replaced by the order it first appears in.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kelvane::test_text {

/// text with every match of pattern replaced by prefix and the number of the match's first
/// appearance, counted from 0.
inline QString numbered_matches(const QString& text, const QRegularExpression& pattern,
                                const QString& prefix)
{
    QStringList seen;
    QString out;
    qsizetype last = 0;
    for ( auto it = pattern.globalMatch(text); it.hasNext(); )
    {
        auto match = it.next();
        if ( !seen.contains(match.captured()) )
            seen.push_back(match.captured());
        out += text.mid(last, match.capturedStart() - last);
        out += prefix + QString::number(seen.indexOf(match.captured()));
        last = match.capturedEnd();
    }
    return out + text.mid(last);
}

} // namespace kelvane::test_text
