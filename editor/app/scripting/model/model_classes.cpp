/*
 * Exposes the document model, shapes, assets and file format classes to Python through one
 * registration call after another into the modules given. Each call names a class, its bases and,
 * where it has them, the enums that go with it. The sequence matters: pybind11 refuses a class
 * whose listed base is not registered yet, so a line can move up only as far as the last of its
 * bases.
 */
#include "editor/app/scripting/model/model_classes.hpp"

#include "editor/app/scripting/python/register_from_meta.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/animation/animated_bezier.hpp"
#include "editor/core/model/animation/animated_position.hpp"
#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/assets/asset.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/brush_style.hpp"
#include "editor/core/model/assets/embedded_font.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/path_modifier.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/shape.hpp"
#include "editor/core/model/shapes/shape_element.hpp"
#include "editor/core/model/shapes/shape_operator.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/model/styles/styler.hpp"
#include "editor/core/model/visual_node.hpp"

namespace kelvane::app::scripting::python {

namespace {

// Declares the class in the scope, then hands the same class object to register_from_meta together
// with the enum tag. Types written in angle brackets after T all land in Bases, so an enum can
// only arrive through the tag argument; a call without one has an empty Enums pack.
template <class T, class... Bases, class... Enums>
void add(pybind11::handle scope, enums<Enums...> tag = {})
{
    auto cls = declare_from_meta<T, Bases...>(scope);
    register_from_meta(cls, tag);
}

} // namespace

void register_model_classes(const ModelScopes& s)
{
    using namespace kelvane::model;
    using kelvane::io::ImportExport;

    // DocumentNode leads because VisualNode, Asset and the asset lists name it as a base; its own
    // base, Object, is bound by the caller beforehand.
    add<DocumentNode, Object>(s.model);
    add<Document, QObject>(s.model);
    add<VisualNode, DocumentNode>(s.model);
    add<AnimationContainer, Object>(s.model);
    add<StretchableTime, Object>(s.model);
    add<Transform, Object>(s.model);
    add<MaskSettings, Object>(s.model);
    // The other classes of the shapes module reach ShapeElement directly or through Shape,
    // Modifier, Styler or Group, so it precedes them all.
    add<ShapeElement, VisualNode>(s.shapes);
    // Both bases are listed because pybind11 accepts an instance in place of a base only when that
    // base was named at registration.
    register_from_meta<Composition, VisualNode, AssetBase>(s.model);
    add<ImportExport, QObject>(s.io, enums<ImportExport::Direction>{});
    add<kelvane::io::kelvane::KelvaneFormat, ImportExport>(s.io);
    add<AnimatableBase, QObject>(s.model);
    add<kelvane::model::detail::AnimatedPropertyPosition, AnimatableBase>(s.detail);
    add<kelvane::model::detail::AnimatedPropertyBezier, AnimatableBase>(s.detail);
    // Asset opens a chain: BrushStyle needs it, and NamedColor and Gradient need BrushStyle.
    register_from_meta<Asset, DocumentNode, AssetBase>(s.assets);
    add<BrushStyle, Asset>(s.assets);
    add<NamedColor, BrushStyle>(s.assets);
    add<GradientColors, Asset>(s.assets);
    add<Gradient, BrushStyle>(s.assets, enums<Gradient::GradientType>{});
    add<Bitmap, Asset>(s.assets);
    add<EmbeddedFont, Asset>(s.assets);
    // The lists and Assets are document nodes but not assets, so they depend on DocumentNode alone
    // and not on their element classes.
    add<BitmapList, DocumentNode>(s.assets);
    add<NamedColorList, DocumentNode>(s.assets);
    add<GradientList, DocumentNode>(s.assets);
    add<GradientColorsList, DocumentNode>(s.assets);
    add<CompositionList, DocumentNode>(s.assets);
    add<FontList, DocumentNode>(s.assets);
    add<Assets, DocumentNode>(s.assets);
    add<Shape, ShapeElement>(s.shapes);
    add<Modifier, ShapeElement>(s.shapes);
    add<Styler, ShapeElement>(s.shapes);
    add<Rect, Shape>(s.shapes);
    add<Ellipse, Shape>(s.shapes);
    add<PolyStar, Shape>(s.shapes, enums<PolyStar::StarType>{});
    add<Path, Shape>(s.shapes);
    add<Group, ShapeElement>(s.shapes);
    // Layer needs Group above it; PreCompLayer, in spite of its name, derives from ShapeElement
    // and not from Layer.
    add<Layer, Group>(s.shapes);
    add<PreCompLayer, ShapeElement>(s.shapes);
    add<Image, ShapeElement>(s.shapes);
    add<Fill, Styler>(s.shapes, enums<Fill::Rule>{});
    // One tag can carry several enums, here both Cap and Join.
    add<Stroke, Styler>(s.shapes, enums<Stroke::Cap, Stroke::Join>{});
    add<Repeater, Modifier>(s.shapes);
    // PathModifier has to stay between Modifier, its base, and the modifiers below, which derive
    // from it.
    add<PathModifier, Modifier>(s.shapes);
    add<Trim, PathModifier>(s.shapes);
    add<InflateDeflate, PathModifier>(s.shapes);
    add<RoundCorners, PathModifier>(s.shapes);
    add<OffsetPath, PathModifier>(s.shapes);
    add<ZigZag, PathModifier>(s.shapes);
}

} // namespace kelvane::app::scripting::python
