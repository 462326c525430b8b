/*
 * Compares what a project's layers and masks hold with what the document can show, and warns about
 * the difference. The layer and mask checks look properties up by match name, test them against
 * their defaults and pass a kind and a message to tell_left_out, which hands them to the left-out
 * record of the running import. Nothing here changes the project or the document. Lookups of
 * absent properties give a shared empty property, so the checks chain them without testing for
 * null.
 */
#include "editor/core/io/aep/import_left_out.hpp"

#include "editor/core/io/aep/aep_format.hpp"
#include "editor/core/io/aep/project.hpp"

namespace kelvane::io::aep {

namespace {

/// A property with a value other than fallback, or keyframes at all.
bool set_apart_from(const PropertyBase& property, double fallback)
{
    // The empty property that stands for an absent child has another class type, so a missing
    // setting counts as its default. The test also has to precede the cast below.
    if ( property.class_type() != PropertyBase::Property )
        return false;
    const auto& value = static_cast<const Property&>(property);
    // Keyframes count even if each of them holds the fallback; their values are not compared.
    if ( value.animated && !value.keyframes.empty() )
        return true;
    // The magnitude reduces the value to one number: a feather of (3, 4) gives 5 and differs from
    // 0, while a blend mode of 1 equals its fallback of 1.
    return !value.value.empty() && value.value.magnitude() != fallback;
}

// Searches depth first and stops at the first hit. A property with no children to iterate has null
// begin and end, so the loop is skipped and the answer is false.
bool has_expression(const PropertyBase& property)
{
    if ( property.class_type() == PropertyBase::Property )
    {
        const auto& expression = static_cast<const Property&>(property).expression;
        // An expression that is present but blank counts as none.
        return expression && !expression->trimmed().isEmpty();
    }
    for ( const PropertyPair* child = property.begin(); child != property.end(); ++child )
        if ( child->value && has_expression(*child->value) )
            return true;
    return false;
}

bool is_paint(const QString& match_name)
{
    return match_name == QLatin1String("ADBE Vector Graphic - Fill") ||
           match_name == QLatin1String("ADBE Vector Graphic - G-Fill") ||
           match_name == QLatin1String("ADBE Vector Graphic - Stroke") ||
           match_name == QLatin1String("ADBE Vector Graphic - G-Stroke");
}

/// A dash or gap in a stroke's dashes; the offset alone draws nothing.
bool has_dashes(const PropertyBase& dashes)
{
    // Fills have no dashes entry, so they arrive here as the empty property, whose begin and end
    // are equal.
    for ( const PropertyPair* child = dashes.begin(); child != dashes.end(); ++child )
        if ( !child->match_name.startsWith(QLatin1String("ADBE Vector Stroke Offset")) )
            return true;
    return false;
}

void tell_paint_left_out(ImportExport* io, const PropertyBase& paint)
{
    // Blend mode 1 and composite order 1 are the defaults: normal, above what came before.
    if ( set_apart_from(paint[QStringLiteral("ADBE Vector Blend Mode")], 1) )
        tell_left_out(io, QStringLiteral("blend"),
                      AepFormat::tr("Blend modes of fills and strokes are not imported; they "
                                    "are drawn normally"));
    // Each check stands alone, so one paint can lead to several messages of different kinds.
    if ( set_apart_from(paint[QStringLiteral("ADBE Vector Composite Order")], 1) )
        tell_left_out(io, QStringLiteral("composite"),
                      AepFormat::tr("Fills and strokes composited below the shapes before them "
                                    "are not imported; they are drawn above"));
    if ( has_dashes(paint[QStringLiteral("ADBE Vector Stroke Dashes")]) )
        tell_left_out(io, QStringLiteral("dashes"),
                      AepFormat::tr("Stroke dashes are not imported; the strokes are drawn solid"));
    // A stroke without a taper gives the empty property here, and looking up its lengths gives the
    // empty property again, so both tests are false. Only the two lengths are tested; either one
    // above 0 is enough.
    const PropertyBase& taper = paint[QStringLiteral("ADBE Vector Stroke Taper")];
    if ( set_apart_from(taper[QStringLiteral("ADBE Vector Taper Start Length")], 0) ||
         set_apart_from(taper[QStringLiteral("ADBE Vector Taper End Length")], 0) )
        tell_left_out(io, QStringLiteral("taper"),
                      AepFormat::tr("Stroke tapers are not imported; the strokes keep one width"));
    if ( set_apart_from(paint[QStringLiteral("ADBE Vector Stroke Wave")]
                             [QStringLiteral("ADBE Vector Taper Wave Amount")],
                        0) )
        tell_left_out(io, QStringLiteral("wave"),
                      AepFormat::tr("Stroke waves are not imported; the strokes are drawn "
                                    "without them"));
}

// Visits the shapes in order and goes down into nested groups, so a paint is found at whatever
// depth it sits. Entries that are neither groups nor paints are passed over.
void tell_shapes_left_out(ImportExport* io, const PropertyBase& shapes)
{
    for ( const PropertyPair* entry = shapes.begin(); entry != shapes.end(); ++entry )
    {
        // An entry may carry a match name without a value, and both branches below dereference it.
        if ( !entry->value )
            continue;
        // A group keeps its shapes in a child group of its own, not directly among its children;
        // without that child the recursive call has nothing to visit.
        if ( entry->match_name == QLatin1String("ADBE Vector Group") )
            tell_shapes_left_out(io, (*entry->value)[QStringLiteral("ADBE Vectors Group")]);
        else if ( is_paint(entry->match_name) )
            tell_paint_left_out(io, *entry->value);
    }
}

} // namespace

void tell_left_out(ImportExport* io, const QString& kind, const QString& message)
{
    // qobject_cast gives null for a null io and for an object of another class, so callers need
    // not check what they pass on.
    if ( auto* format = qobject_cast<AepFormat*>(io); format && format->left_out() )
        format->left_out()->tell(kind, message);
}

const Mask* as_mask(const PropertyBase& property)
{
    // The cast relies on class_type alone, so only Mask and classes derived from it may return
    // that type.
    return property.class_type() == PropertyBase::Mask ? static_cast<const Mask*>(&property)
                                                       : nullptr;
}

void tell_masks_left_out(ImportExport* io, const std::vector<const PropertyBase*>& masks)
{
    // The pointers are dereferenced unchecked, so the list must hold no null.
    for ( const PropertyBase* property : masks )
    {
        if ( set_apart_from((*property)[QStringLiteral("ADBE Mask Feather")], 0) )
            tell_left_out(io, QStringLiteral("mask feather"),
                          AepFormat::tr("Mask feather is not imported; the mask edges are sharp"));
        const Mask* mask = as_mask(*property);
        // Mode 1 is Add, which is also the default of Mask.
        if ( mask && mask->mode != 1 )
            tell_left_out(io, QStringLiteral("mask mode"),
                          AepFormat::tr("Mask modes other than Add are not imported; the masks "
                                        "add up"));
        // A lone inverted mask gets no message; the size of the whole list decides, not the place
        // of the mask in it.
        if ( mask && mask->inverted && masks.size() > 1 )
            tell_left_out(io, QStringLiteral("mask inverted"),
                          AepFormat::tr("Inverted masks beside other masks are not imported; "
                                        "they are drawn uninverted"));
    }
}

void tell_layer_left_out(ImportExport* io, const Layer& layer)
{
    // Type 3 stands for text here, but a layer marked as null is exempt.
    if ( layer.layer_type == 3 && !layer.null_layer )
        tell_left_out(io, QStringLiteral("text"),
                      AepFormat::tr("Text layers are not imported; they are left empty"));
    if ( layer.matte_mode != 0 )
        tell_left_out(io, QStringLiteral("matte"),
                      AepFormat::tr("Track mattes are not imported; the layers are drawn "
                                    "unmatted"));
    const PropertyBase& effects = layer.properties[QStringLiteral("ADBE Effect Parade")];
    // Only the first effect is named: later messages of the same kind would not be told, so there
    // is no loop over the others.
    if ( effects.begin() != effects.end() )
        tell_left_out(io, QStringLiteral("effects"),
                      AepFormat::tr("Effects are not imported: %1 is left out")
                          .arg(effects.begin()->match_name));
    const PropertyBase& remap = layer.properties[QStringLiteral("ADBE Time Remapping")];
    // The class type is tested first because a layer without remapping yields the empty property,
    // which is no Property and must not be cast to one. A remap that is not animated is not told.
    if ( remap.class_type() == PropertyBase::Property &&
         static_cast<const Property&>(remap).animated )
        tell_left_out(io, QStringLiteral("remap"),
                      AepFormat::tr("Time remapping is not imported; the layers play at their "
                                    "own pace"));
    // One search covers the layer's whole property tree, so a layer gets a single message however
    // many expressions it has.
    if ( has_expression(layer.properties) )
        tell_left_out(io, QStringLiteral("expressions"),
                      AepFormat::tr("Expressions are not imported; the properties keep the "
                                    "values they are given"));
    tell_shapes_left_out(io, layer.properties[QStringLiteral("ADBE Root Vectors Group")]);
}

} // namespace kelvane::io::aep
