#pragma once

#include <memory>

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include "editor/core/model/document/document.hpp"

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::svg_test {

struct Imported
{
    std::unique_ptr<model::Document> document;
    QStringList messages; // "W: text" or "E: text"
    bool ok = false;

    model::Composition* comp() const;
};

/// Opens data through the registered SVG format, as a file of that name would be.
Imported import_svg(const QByteArray& data, const QString& filename = QStringLiteral("drawing.svg"),
                    const QVariantMap& settings = {});

/// Mean absolute difference of premultiplied RGBA over all pixels, from 0 to 255.
double image_difference(const QImage& a, const QImage& b);

/// librsvg's rendering of a file, side pixels square, through a PNG at output.
QImage render_with_rsvg(const QString& rsvg, int side, const QString& file, const QString& output);

/// The text with the attributes of every tag in name order: the DOM keeps no attribute order.
QString sorted_attributes(const QString& text);

} // namespace kelvane::svg_test
