#pragma once

#include <functional>
#include <memory>

#include <QDomDocument>

class QIODevice;

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::io::avd {

/**
 * Turns one composition into an Android animated-vector drawable: the vector drawable inline,
 * then one animation target per animated element. What the format cannot express is skipped
 * with a warning.
 */
class AvdRenderer
{
public:
    explicit AvdRenderer(const std::function<void(const QString&)>& on_warning = {});
    ~AvdRenderer();
    AvdRenderer(const AvdRenderer&) = delete;
    AvdRenderer& operator=(const AvdRenderer&) = delete;

    void render(model::Composition* composition);
    /// The vector element alone, without animation.
    QDomElement graphics();
    /// The whole animated-vector document; call once, after render.
    QDomDocument single_file();
    /**
     * Renders the composition and writes the whole animated-vector document to device as it
     * goes, holding only what is still being made: the text of single_file() after render().
     * False when the device took less than all of it. Instead of render, not with it.
     */
    bool write_file(model::Composition* composition, QIODevice* device);

    class Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace kelvane::io::avd
