/*
 * Tells the Rive import what to say about a type whose records it leaves out or draws only as
 * their base, as one untranslated text per kind. A fixed table leads from type to text, and the
 * lookup walks the definitions a type is made of until one of them is in the table, so a derived
 * type shares the text of a listed base. The check for text runs the same lookup and compares the
 * pointer it gets back. Types of one kind therefore share one constant and not merely the same
 * words.
 */
#include "editor/core/io/rive/import_left_out.hpp"

#include <map>

#include <QCoreApplication>

namespace kelvane::io::rive {

namespace {

// The address of this constant is also what is_text compares with, so the table entries for text
// have to use it: a second literal with the same words could lie at another address and would not
// be recognized. QT_TRANSLATE_NOOP leaves the literal as it is and marks it for translation, so it
// has to be translated in the context RiveLoader.
const char* const text_left_out = QT_TRANSLATE_NOOP("RiveLoader", "Text is not imported");
const char* const bones_left_out = QT_TRANSLATE_NOOP(
    "RiveLoader", "Bones, skins and meshes are not imported; the shapes keep their rest pose");
const char* const layouts_left_out = QT_TRANSLATE_NOOP(
    "RiveLoader", "Layouts are not imported; their contents keep the places the file gives them");
const char* const slicing_left_out =
    QT_TRANSLATE_NOOP("RiveLoader", "N-slicing is not imported; the contents stretch whole");
const char* const effects_left_out =
    QT_TRANSLATE_NOOP("RiveLoader", "Path effects are not imported; the paths are drawn unchanged");

/// By the type that carries a kind; a type takes the entry of its nearest listed base. The
/// newer types built on a type the import draws are here too, since drawn as that base they
/// would show what the file does not: a solo shows all its children at once, an n-sliced
/// node stretches whole, a list path has no points of its own.
const std::map<TypeId, const char*>& left_out_kinds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A general type and closer ones can both be listed, as Constraint and IKConstraint
    // are; the key that left_out_message meets first decides the text.
    static const std::map<TypeId, const char*> kinds{
        {TypeId::ClippingShape,
         QT_TRANSLATE_NOOP("RiveLoader",
                           "Clipping shapes are not imported; the shapes are drawn unclipped")},
        {TypeId::TrimPath,
         QT_TRANSLATE_NOOP("RiveLoader", "Trim paths are not imported; the paths are drawn whole")},
        {TypeId::Bone, bones_left_out},
        {TypeId::Skin, bones_left_out},
        {TypeId::Mesh, bones_left_out},
        {TypeId::Text, text_left_out},
        {TypeId(134), text_left_out},
        {TypeId(569), text_left_out},
        {TypeId(570), text_left_out},
        {TypeId(409), layouts_left_out},
        // Drawn only inside a layout, for the layout's own paints.
        {TypeId(513), layouts_left_out},
        {TypeId(451),
         QT_TRANSLATE_NOOP(
             "RiveLoader",
             "Nested artboard fits are not imported; nested artboards show at their own size")},
        {TypeId(452),
         QT_TRANSLATE_NOOP(
             "RiveLoader",
             "Nested artboard layouts are not imported; nested artboards show at their own size")},
        {TypeId::Constraint,
         QT_TRANSLATE_NOOP("RiveLoader",
                           "Constraints are not imported; the shapes keep their own transforms")},
        {TypeId::IKConstraint,
         QT_TRANSLATE_NOOP("RiveLoader",
                           "IK constraints are not imported; the bones keep their own rotations")},
        {TypeId::DistanceConstraint,
         QT_TRANSLATE_NOOP(
             "RiveLoader",
             "Distance constraints are not imported; the shapes keep their own places")},
        {TypeId::TransformConstraint,
         QT_TRANSLATE_NOOP(
             "RiveLoader",
             "Transform constraints are not imported; the shapes keep their own transforms")},
        {TypeId::TranslationConstraint,
         QT_TRANSLATE_NOOP(
             "RiveLoader",
             "Translation constraints are not imported; the shapes keep their own places")},
        {TypeId::ScaleConstraint,
         QT_TRANSLATE_NOOP("RiveLoader",
                           "Scale constraints are not imported; the shapes keep their own scale")},
        {TypeId::RotationConstraint,
         QT_TRANSLATE_NOOP(
             "RiveLoader",
             "Rotation constraints are not imported; the shapes keep their own rotations")},
        {TypeId(165),
         QT_TRANSLATE_NOOP(
             "RiveLoader",
             "Follow path constraints are not imported; the shapes keep their own places")},
        {TypeId(520),
         QT_TRANSLATE_NOOP(
             "RiveLoader",
             "Drag and scroll constraints are not imported; the contents stay where they start")},
        {TypeId::DrawRules,
         QT_TRANSLATE_NOOP(
             "RiveLoader",
             "Draw order rules are not imported; the shapes are drawn in the order of the file")},
        {TypeId::NestedRemapAnimation,
         QT_TRANSLATE_NOOP(
             "RiveLoader",
             "Time remapping of nested artboards is not imported; they play at their own pace")},
        {TypeId(147),
         QT_TRANSLATE_NOOP("RiveLoader", "Solos are not imported; all their children are drawn")},
        {TypeId(148),
         QT_TRANSLATE_NOOP("RiveLoader",
                           "Joysticks are not imported; the animations they drive are left out")},
        {TypeId(446),
         QT_TRANSLATE_NOOP(
             "RiveLoader",
             "Data binding is not imported; bound values keep those the file gives them")},
        {TypeId(493), slicing_left_out},
        {TypeId(508), slicing_left_out},
        {TypeId(506),
         QT_TRANSLATE_NOOP("RiveLoader", "Dashes are not imported; the strokes are drawn solid")},
        {TypeId(533),
         QT_TRANSLATE_NOOP("RiveLoader", "Feathering is not imported; the edges are drawn sharp")},
        {TypeId(559), QT_TRANSLATE_NOOP("RiveLoader", "Artboard lists are not imported")},
        {TypeId(620), QT_TRANSLATE_NOOP("RiveLoader", "List paths are not imported")},
        {TypeId(603), QT_TRANSLATE_NOOP("RiveLoader", "Scripted drawables are not imported")},
        {TypeId(640), effects_left_out},
        {TypeId(644), effects_left_out},
        {TypeId(645), effects_left_out},
    };
    return kinds;
}

} // namespace

// The type must not be null, since its definitions are read at once. The returned text is a
// literal: it is not the caller's to free.
const char* left_out_message(const ObjectType* type)
{
    const auto& kinds = left_out_kinds();
    // The first definition with an entry decides. This gives the nearest listed base as long as a
    // type's own definition stands before those of its bases; with the bases first, an IK
    // constraint would get the general text of Constraint.
    for ( const ObjectDefinition* def : type->definitions )
    {
        auto found = kinds.find(def->type_id);
        if ( found != kinds.end() )
            return found->second;
    }
    // No definition of the type is listed, so there is nothing to tell.
    return nullptr;
}

bool is_text(const ObjectType* type)
{
    // A type without an entry gives null here, which differs from the constant, so the answer is
    // false.
    return left_out_message(type) == text_left_out;
}

} // namespace kelvane::io::rive
