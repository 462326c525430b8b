#pragma once

#include <optional>

#include <QByteArray>
#include <QSet>
#include <QString>

namespace kelvane::io::svg::detail {

/// What the bytes of an XML document show of it before it is read: bounds of its tree and the
/// namespaces it declares.
struct MarkupBounds
{
    /// At least the deepest nesting of its elements.
    int depth = 0;
    /// At least the number of its elements.
    qint64 elements = 0;
    /// Every namespace its elements declare (and perhaps more).
    QSet<QString> namespaces;
};

/**
 * The bounds of data found by a look at its bytes alone, far cheaper than an XML reader's pass.
 * Nothing where only a reader can tell: input in another encoding than UTF-8, with a document
 * type (whose entities may hold markup), or with markup this look does not follow.
 */
std::optional<MarkupBounds> markup_bounds(const QByteArray& data);

} // namespace kelvane::io::svg::detail
