#pragma once

#include <QImage>

#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/mime/mime_serializer.hpp"
#include "editor/core/model/frame_time.hpp"

namespace kelvane::model {
class VisualNode;
} // namespace kelvane::model

namespace kelvane::io::raster {

/**
 * The copied nodes rendered into one PNG image; a pasted image becomes an image shape over
 * an embedded bitmap.
 */
class RasterMime : public mime::MimeSerializer
{
public:
    QString slug() const override { return QStringLiteral("raster"); }
    QString name() const override;
    QStringList mime_types() const override { return {QStringLiteral("image/png")}; }
    QByteArray serialize(const std::vector<model::DocumentNode*>& nodes) const override;
    mime::DeserializedData deserialize(const QByteArray& data) const override;
    bool can_deserialize() const override { return true; }
    void to_mime_data(QMimeData& out,
                      const std::vector<model::DocumentNode*>& nodes) const override;

    /// The visual nodes among nodes painted over their united bounds, each at its own time.
    static QImage to_image(const std::vector<model::DocumentNode*>& nodes);
    /// One node painted at a time, from the origin of its own coordinates.
    static QImage frame_to_image(const model::VisualNode* node, model::FrameTime time);

    static Autoreg<RasterMime> autoreg;
};

} // namespace kelvane::io::raster
