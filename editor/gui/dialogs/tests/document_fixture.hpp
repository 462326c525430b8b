/*
 * Builds small documents in memory and writes them to disk in the native format, so tests can make
 * template files of a known name, size, rate and range. The defaults describe 180 frames at 60
 * fps, which is 3 seconds.
 */
#pragma once

#include <memory>

#include <QFile>

#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::gui::test {

/// A document with one composition of the given name, size, rate and range.
inline std::unique_ptr<model::Document> make_document(const QString& name, int width = 512,
                                                      int height = 512, float fps = 60,
                                                      float first = 0, float last = 180)
{
    auto document = std::make_unique<model::Document>(QString());
    model::Composition* comp = document->assets()->add_comp_no_undo();
    comp->name.set(name);
    comp->width.set(width);
    comp->height.set(height);
    comp->fps.set(fps);
    comp->animation->last_frame.set(last);
    comp->animation->first_frame.set(first);
    return document;
}

// Hands the first composition to the format, so the document must have at least one. The result is
// that of the save; callers have to check it.
inline bool write_native(model::Document* document, const QString& path)
{
    io::kelvane::KelvaneFormat format;
    QFile file(path);
    return format.save(file, path, document->assets()->compositions()->values[0], {});
}

} // namespace kelvane::gui::test
