/*
 * Checks how path modifiers turn into plain paths, and how the modifier classes are built, named
 * and cloned. The fixture holds a composition whose list is a trim followed by an open line of
 * length 100, so the trim acts on the line and an end value of 0.5 cuts it at x = 50. Conversion
 * tests animate the trim, call to_path, and read the paths and keyframes of the returned group.
 * The remaining tests use the fixture mainly for its document, which the objects they build are
 * given.
 */
#include "modifier_fixture.hpp"

#include <QImage>
#include <QMetaObject>
#include <QMetaType>
#include <QtCore/qmetaobject.h>
#include <QPainter>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/factory.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class PathModifierTest : public ::testing::Test
{
protected:
    PathModifierTest()
    {
        // The trim has to come before the path in the list to affect it. The composition owns both
        // elements, and the raw pointers kept here are for access only.
        trim = static_cast<Trim*>(comp.shapes.insert(std::make_unique<Trim>(&document)));
        auto path = std::make_unique<Path>(&document);
        path->shape.set(polyline({{0, 0}, {100, 0}}, false));
        this->path = static_cast<Path*>(comp.shapes.insert(std::move(path)));
    }

    std::unique_ptr<Group> convert() const
    {
        auto converted = trim->to_path();
        auto* group = qobject_cast<Group*>(converted.get());
        // A failed cast is reported here, in the helper, and the calling test carries on with what
        // it gets back.
        EXPECT_TRUE(group);
        // Ownership passes to the pointer of the derived type, so the group has a single owner
        // throughout.
        converted.release();
        return std::unique_ptr<Group>(group);
    }

    static Path* path_at(const Group& group, int index)
    {
        // Gives null when the element at that index is not a Path, so tests can check the type
        // through the result.
        return qobject_cast<Path*>(group.shapes[index]);
    }

    Document document;
    // The composition is given the document's address, so the document is declared first and
    // outlives it.
    Composition comp{&document};
    Trim* trim = nullptr;
    Path* path = nullptr;
};

TEST_F(PathModifierTest, StaticConversionHoldsOnlyTheOutput)
{
    trim->end.set(0.5f);
    trim->name.set("cut");
    trim->group_color.set(QColor(10, 20, 30));
    trim->locked.set(true);
    auto group = convert();
    EXPECT_EQ(group->name.get(), "cut");
    EXPECT_EQ(group->group_color.get(), QColor(10, 20, 30));
    // Name and group colour carry over to the group, but the lock does not.
    EXPECT_FALSE(group->locked.get());
    ASSERT_EQ(group->shapes.size(), 1);
    Path* out = path_at(*group, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->shape.keyframe_count(), 0);
    ASSERT_EQ(out->shape.get().size(), 2);
    EXPECT_TRUE(near_point(out->shape.get()[1].pos, {50, 0}));
    // The modifier and what it affects are left alone.
    EXPECT_EQ(comp.shapes.size(), 2);
    EXPECT_EQ(path->shape.get().size(), 2);
}

TEST_F(PathModifierTest, OneKeyframeGivesStaticPaths)
{
    trim->end.set_keyframe(0, 0.25f);
    auto group = convert();
    ASSERT_EQ(group->shapes.size(), 1);
    // A single keyframe never changes the value, so the result is baked as a plain value without
    // keyframes.
    EXPECT_EQ(path_at(*group, 0)->shape.keyframe_count(), 0);
}

TEST_F(PathModifierTest, KeyframesBecomePathKeyframes)
{
    trim->end.set_keyframe(0, 0.25f);
    trim->end.set_keyframe(30, 0.75f);
    // The easing sits on the first keyframe and governs frames 0 to 30; the path keyframe at the
    // same time must carry the same two handles.
    trim->end.keyframe(0)->set_transition(KeyframeTransition(QPointF(0.2, 0), QPointF(0.8, 1)));
    auto group = convert();
    ASSERT_EQ(group->shapes.size(), 1);
    Path* out = path_at(*group, 0);
    ASSERT_EQ(out->shape.keyframe_count(), 2);
    EXPECT_EQ(out->shape.keyframe(0)->time(), 0);
    EXPECT_EQ(out->shape.keyframe(1)->time(), 30);
    // The cut follows the end value along the line: 0.25 * 100 = 25 at frame 0 and 0.75 * 100 = 75
    // at frame 30.
    EXPECT_TRUE(near_point(out->shape.keyframe(0)->get()[1].pos, {25, 0}));
    EXPECT_TRUE(near_point(out->shape.keyframe(1)->get()[1].pos, {75, 0}));
    EXPECT_EQ(out->shape.keyframe(0)->transition().before(), QPointF(0.2, 0));
    EXPECT_EQ(out->shape.keyframe(0)->transition().after(), QPointF(0.8, 1));
}

TEST_F(PathModifierTest, LateKeyframesAndGrowingCurveCounts)
{
    // One curve at frame 10, two at frame 20 (the trimmed stretch wraps past the end of an open path).
    path->shape.set(polyline({{0, 0}, {100, 0}, {100, 100}}, false));
    // The path is 200 long. With offset 0 the stretch 0.6 to 0.9 is one piece; with 0.3 it becomes
    // 0.9 to 1.2, which splits into 0.9 to 1 and 0 to 0.2.
    trim->start.set(0.6f);
    trim->end.set(0.9f);
    trim->offset.set_keyframe(10, 0);
    trim->offset.set_keyframe(20, 0.3f);

    auto group = convert();
    ASSERT_EQ(group->shapes.size(), 2);
    Path* first = path_at(*group, 0);
    // Two source keyframes give three here: an empty one is put at frame 0, ahead of those at 10
    // and 20. It holds, so the empty shape is not blended into the next one.
    ASSERT_EQ(first->shape.keyframe_count(), 3);
    EXPECT_EQ(first->shape.keyframe(0)->time(), 0);
    EXPECT_TRUE(first->shape.keyframe(0)->get().empty());
    EXPECT_TRUE(first->shape.keyframe(0)->transition().hold());
    Path* later = path_at(*group, 1);
    // The second curve exists only from frame 20, so its path also starts with an empty keyframe.
    ASSERT_EQ(later->shape.keyframe_count(), 2);
    EXPECT_TRUE(later->shape.keyframe(0)->get().empty());
    EXPECT_EQ(later->shape.keyframe(1)->time(), 20);
}

TEST_F(PathModifierTest, FamilyTable)
{
    struct Row
    {
        const char* key;
        const char* human;
        bool path_modifier;
    };
    const Row rows[] = {
        {"Trim", "Trim Path", true},
        {"Repeater", "Repeater", false},
        {"InflateDeflate", "Inflate and Deflate", true},
        {"RoundCorners", "Round Corners", true},
        {"OffsetPath", "Offset Path", true},
        {"ZigZag", "Zig Zag", true},
    };
    for ( const Row& row : rows )
    {
        SCOPED_TRACE(row.key);
        // The factory returns a raw pointer by class name; the unique_ptr takes ownership at once.
        std::unique_ptr<Object> made(Factory::static_build(row.key, &document));
        ASSERT_TRUE(made);
        auto* modifier = qobject_cast<Modifier*>(made.get());
        ASSERT_TRUE(modifier);
        EXPECT_EQ(modifier->type_name_human(), row.human);
        // The repeater is the one row that is a Modifier without being a PathModifier.
        EXPECT_EQ(qobject_cast<PathModifier*>(modifier) != nullptr, row.path_modifier);
        std::unique_ptr<Object> copy = made->clone_impl();
        // The clone comes back as a plain Object pointer, so the class name is compared to show
        // that its real type was kept.
        EXPECT_STREQ(copy->metaObject()->className(), made->metaObject()->className());
    }
}

TEST_F(PathModifierTest, ClonesCopyValues)
{
    ZigZag zig(&document);
    zig.amplitude.set(3);
    zig.style.set(ZigZag::Wave);
    // This clone has the type ZigZag, so its properties can be read without a cast.
    auto copy = zig.clone_covariant();
    EXPECT_EQ(copy->amplitude.get(), 3);
    EXPECT_EQ(copy->style.get(), ZigZag::Wave);

    Trim trimmer(&document);
    EXPECT_FALSE(trimmer.process_collected());
    // The class info value is a const char*; wrapping it in std::string compares the text rather
    // than the addresses.
    EXPECT_EQ(std::string(trimmer.metaObject()
                              ->classInfo(trimmer.metaObject()->indexOfClassInfo("start"))
                              .value()),
              "property animated float");
    OffsetPath offset(&document);
    EXPECT_EQ(
        std::string(
            offset.metaObject()->classInfo(offset.metaObject()->indexOfClassInfo("join")).value()),
        "property kelvane::model::Stroke::Join");
    EXPECT_EQ(offset.join.get(), Stroke::RoundJoin);
}

} // namespace
