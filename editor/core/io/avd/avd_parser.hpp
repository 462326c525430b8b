#pragma once

#include <functional>
#include <memory>

#include <QDir>
#include <QIODevice>
#include <QSize>

#include "editor/core/io/svg/svg_parser.hpp"

namespace kelvane::model {
class Document;
} // namespace kelvane::model

namespace kelvane::io {
class ImportExport;
} // namespace kelvane::io

namespace kelvane::io::avd {

/**
 * Reads one Android vector or animated-vector drawable into a document: a layer per vector,
 * groups, paths with fill, stroke and trim, gradients, theme colours and animators. Resource
 * references are looked up below resource_path. The XML is parsed on construction and
 * io::svg::SvgParseError is thrown when it is not well-formed.
 */
class AvdParser
{
public:
    AvdParser(QIODevice* device, const QDir& resource_path, model::Document* document,
              const std::function<void(const QString&)>& on_warning = {},
              ImportExport* io = nullptr, QSize forced_size = QSize(-1, -1),
              double default_time = 0);
    ~AvdParser();

    void parse_to_document();

    class Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace kelvane::io::avd
