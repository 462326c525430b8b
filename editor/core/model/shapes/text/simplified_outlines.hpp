#pragma once

#include <functional>

#include <QFont>
#include <QPainterPath>
#include <QRawFont>
#include <QString>

namespace kelvane::model {

/**
 * Simplified glyph outlines shared by every font resolved to the same face at the same size:
 * texts, and the runs a text is split into, draw the same glyphs, and simplifying is most of
 * what an outline costs. Emptied whenever the fonts the system and documents bring change.
 */
namespace simplified_outlines {

/// What tells the outlines of raw, resolved from query, apart from those of any other face.
QString key_of(const QFont& query, const QRawFont& raw);
/// The same for a face no font was resolved to (one the layout of a text fell back on): the
/// face and the size, weight and slant it is drawn at.
QString key_of(const QRawFont& raw);

/// The simplified outline of glyph in raw, whose key_of() is key.
QPainterPath outline(const QRawFont& raw, const QString& key, quint32 glyph);

/**
 * The outline of glyph, of the face whose key_of() is key, simplified or not, as make() draws it
 * at scale with shear: texts of one face and size draw the same glyphs, each made once and
 * shared by all of them rather than held by each.
 */
QPainterPath mapped_outline(const QString& key, quint32 glyph, bool simplified, double scale,
                            double shear, const std::function<QPainterPath()>& make);

/// Forgets every outline above.
void clear();

} // namespace simplified_outlines

} // namespace kelvane::model
