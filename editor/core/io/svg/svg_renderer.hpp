#pragma once

#include <functional>
#include <memory>

#include <QDomDocument>
#include <QString>

class QIODevice;

namespace kelvane::model {
class Composition;
class DocumentNode;
class EmbeddedFont;
class ShapeElement;
} // namespace kelvane::model

namespace kelvane::io::svg {

/// Whether the written document carries animation elements or only the current values.
enum AnimationType
{
    Still = 0,
    Smil = 1,
};

/// How the fonts of a document reach the written SVG.
enum CssFontType
{
    Ignore = 0,
    EmbeddedData = 1,
    FontFaceUrl = 2,
    ExternalStylesheet = 3,
};

/**
 * Builds one SVG document in memory from compositions or single nodes, then serialises it.
 * The first composition collected fixes the size, frame rate, time range and definitions.
 */
class SvgRenderer
{
public:
    /// on_warning hears of what the file cannot hold, each kind once.
    SvgRenderer(AnimationType animated, CssFontType font_type,
                const std::function<void(const QString&)>& on_warning = {});
    ~SvgRenderer();
    SvgRenderer(const SvgRenderer&) = delete;
    SvgRenderer& operator=(const SvgRenderer&) = delete;

    void write_main(model::Composition* composition);
    /**
     * Writes the document of the main composition to device as it converts it, holding only the
     * parts still being made: the text write_main then write would give. False when the device
     * took less than all of it. The renderer holds no document afterwards.
     */
    bool write_main(model::Composition* composition, QIODevice* device, bool indent);
    void write_composition(model::Composition* composition);
    void write_node(model::DocumentNode* node);
    void write_shape(model::ShapeElement* shape);

    /// The document's text, four spaces per level when indent, else on one line.
    QByteArray to_bytes(bool indent) const;
    /// Writes the whole text; false when the device took less than all of it.
    bool write(QIODevice* device, bool indent) const;
    QDomDocument dom() const;

    /// The richest font mode the font can serve.
    static CssFontType suggested_type(model::EmbeddedFont* font);

    class Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace kelvane::io::svg
