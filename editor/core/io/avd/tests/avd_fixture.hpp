#pragma once

#include <memory>

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>

#include "editor/core/model/document/document.hpp"

namespace kelvane::model {
class Composition;
class ShapeElement;
} // namespace kelvane::model

namespace kelvane::avd_test {

struct Opened
{
    std::unique_ptr<model::Document> document;
    QStringList messages; // "W: text" or "E: text"
    bool ok = false;

    model::Composition* comp() const;
    QStringList warnings() const;
};

/// Opens data through the registered drawable format, as the file at filename would be.
Opened open_avd(const QByteArray& data, const QString& filename = QStringLiteral("drawing.xml"),
                const QVariantMap& settings = {});
/// Opens a file on disk through the registered drawable format.
Opened open_avd_file(const QString& path);

struct Saved
{
    QByteArray text;
    QStringList messages;
    bool ok = false;
};

/// Saves a composition through the registered drawable format.
Saved save_avd(model::Composition* composition);

/// A vector drawable of the given body inside the usual root of a 24 by 24 icon.
QByteArray vector(const QString& body, const QString& root_attributes = {});

} // namespace kelvane::avd_test
