// The SVG document written to a device while it is made (see streamed_text.hpp).
#include <set>

#include "editor/core/io/svg/svg_renderer_private.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/layer.hpp"

namespace kelvane::io::svg {

namespace {

/// Whether writing the shapes adds to the definitions: a mask, or a pre-composition's clip.
bool adds_definitions(model::ShapeListProperty& shapes, std::set<model::Composition*>& seen)
{
    // Nothing is written here: the answer is needed before the first byte goes out. The walk ends
    // at the first shape that adds to the definitions.
    for ( int i = 0; i < shapes.size(); i++ )
    {
        model::ShapeElement* shape = shapes[i];
        // The group test below is no else to this one, so a layer without a mask is still walked
        // for what its own shapes add.
        if ( auto layer = qobject_cast<model::Layer*>(shape) )
            if ( layer->get_mask()->mask.get() != model::MaskSettings::NoMask )
                return true;
        if ( auto group = qobject_cast<model::Group*>(shape) )
        {
            if ( adds_definitions(group->shapes, seen) )
                return true;
        }
        else if ( auto precomp = qobject_cast<model::PreCompLayer*>(shape) )
        {
            model::Composition* comp = precomp->composition.get();
            // A valid size settles it without looking inside. Otherwise insert(comp).second is
            // false for a composition met before, so a shared one is walked once and a cycle ends.
            if ( comp && (precomp->size.get().isValid() ||
                          (seen.insert(comp).second && adds_definitions(comp->shapes, seen))) )
                return true;
        }
    }
    return false;
}

} // namespace

void SvgRenderer::Private::stream_children(const QDomElement& parent)
{
    // The stream exists only while the device overload of write_main runs, so a document built in
    // memory alone passes through here untouched.
    if ( stream && !stream_paused )
        stream->write_children_of(parent);
}

bool SvgRenderer::write_main(model::Composition* composition, QIODevice* device, bool indent)
{
    // Starting with the composition itself keeps a pre-composition that leads back to it from
    // being walked again.
    std::set<model::Composition*> seen{composition};
    d->stream = std::make_unique<StreamedText>(device, d->svg, indent ? 4 : -1,
                                               adds_definitions(composition->shapes, seen));
    write_main(composition);
    // The result has to be taken before the stream is destroyed on the next line.
    const bool ok = d->stream->finish();
    d->stream.reset();
    return ok;
}

} // namespace kelvane::io::svg
