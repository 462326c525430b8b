#pragma once

#include <memory>
#include <string>

#include <QByteArray>
#include <QDir>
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

/// resvg's rendering of a file at its own size, through a PNG at output, with the resvg
/// module tools/setup fetches into build_dir; null when node or the module is missing.
QImage render_with_resvg(const QString& build_dir, const QString& file, const QString& output);

/// The public renderer test suite in the fixture folder, and its test names (file names
/// without ".svg"), sorted. Empty when the suite is not there.
QDir suite_dir();
QStringList suite_files();
/// Why the suite's tests skip when it is not there.
std::string suite_missing();

/// The feature outside what the document model holds that a suite file was made to test, as
/// the pattern of the one warning its import must give; null for files inside the importer's
/// scope. Files made to test such features are only checked for that warning.
const char* out_of_model_feature(const QString& name);

/// A suite file passes when its mean channel difference over white, 0 to 1, is at most this.
constexpr double suite_tolerance = 0.02;

/// Mean absolute difference of the RGB channels, 0 to 1, of two pictures each laid over white.
double difference_over_white(const QImage& a, const QImage& b);

/// Our picture of a document at the size of a suite reference picture, over white.
QImage render_for_reference(model::Composition* composition, const QSize& size);

/// Imports a suite file and compares our picture with its reference; 1 when it cannot be read.
double suite_difference(const QDir& suite, const QString& name);

/// The text with the attributes of every tag in name order: the DOM keeps no attribute order.
QString sorted_attributes(const QString& text);

} // namespace kelvane::svg_test
