#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QJsonObject>

namespace kelvane::io::lottie::detail {

/// A range [first, second) of a JSON text.
using JsonSpan = std::pair<qsizetype, qsizetype>;

/// A Lottie text whose layers and their shapes are parsed one at a time, so that a large
/// file is never held as one tree.
struct LottiePieces
{
    /// The file, with each layer in "layers"; a shape layer's "shapes" left empty and
    /// the index of its shapes in `shapes` under `shapes_key`.
    QJsonObject root;
    /// The text the spans are in.
    QByteArray text;
    std::vector<std::vector<JsonSpan>> shapes;
    /// Where each large container of the text ends, by where it starts.
    mutable std::unordered_map<qsizetype, qsizetype> ends;
    /// The heads of unnamed shapes, by the text of their type: most shapes of a large file
    /// share a few, and a shared object costs nothing to hand out again.
    mutable QHash<QByteArray, QJsonObject> unnamed_heads;

    static QString shapes_key();
    /// The object at a span of the text.
    QJsonObject object(const JsonSpan& span) const;
    /// The "ty" and "nm" members of the object at a span, all that making a shape reads:
    /// each parsed from its own text, or the whole object where its outline is in doubt.
    QJsonObject head(const JsonSpan& span) const;
    /// The object at a span with its "it" left empty, and the spans of the items of its
    /// "it". False where the outline is in doubt or "it" is not an array: the whole object
    /// is then read.
    bool without_items(const JsonSpan& span, QJsonObject& object,
                       std::vector<JsonSpan>& items) const;
};

/// True where `text` is an object in strict JSON of printable ASCII with numbers of plain size
/// and shallow nesting, which the JSON parser always accepts; false is no verdict: the
/// parser decides.
bool plainly_valid_object(QByteArrayView text);

/// Splits a Lottie text into pieces. False where the text is not plainly a valid object of
/// valid pieces: the whole tree is then parsed, with its own error messages.
bool split_lottie(const QByteArray& text, LottiePieces& pieces);

} // namespace kelvane::io::lottie::detail
