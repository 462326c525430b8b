/*
 * Checks that the factory builds an object for each listed class name, that the object reports the
 * same name back, and that an unknown name gives null.
 */
#include <gtest/gtest.h>

#include <memory>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/factory.hpp"

using namespace kelvane::model;

namespace {

TEST(FactoryClasses, EveryModelClassResolves)
{
    // The list is kept by hand: a class missing here is not checked.
    const char* names[] = {
        "ZigZag",
        "OffsetPath",
        "RoundCorners",
        "InflateDeflate",
        "Trim",
        "Repeater",
        "Font",
        "TextShape",
        "PreCompLayer",
        "Image",
        "Layer",
        "PolyStar",
        "Stroke",
        "Path",
        "Ellipse",
        "Group",
        "Rect",
        "Fill",
        "EmbeddedFont",
        "Composition",
        "GradientColors",
        "Gradient",
        "Bitmap",
        "NamedColor",
        "NamedColorList",
        "GradientColorsList",
        "GradientList",
        "BitmapList",
        "CompositionList",
        "FontList",
        "Assets",
        "MaskSettings",
        "StretchableTime",
        "AnimationContainer",
        "Transform",
    };
    Document document;
    for ( const char* name : names )
    {
        // The unique_ptr destroys each object at the end of its pass, before the document it was
        // built with.
        std::unique_ptr<Object> made(Factory::static_build(QString::fromLatin1(name), &document));
        // ASSERT rather than EXPECT, because the next line dereferences the pointer.
        ASSERT_TRUE(made) << name;
        EXPECT_EQ(made->type_name(), QString::fromLatin1(name));
    }
    EXPECT_EQ(Factory::static_build(QStringLiteral("NoSuchClass"), &document), nullptr);
}

} // namespace
