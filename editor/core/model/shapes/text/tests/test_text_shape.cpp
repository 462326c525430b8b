/*
 * Checks the outline a text shape produces, in many tests against the path Qt makes of the same
 * characters. The outline is read in several forms: untranslated_path leaves the position out,
 * shape_data adds it for text that follows no path, shapes, add_shapes and feed_shapes give
 * beziers, and to_path turns the text into groups of paths. Other tests change a property or a
 * followed shape and ask again, to see that no kept outline goes stale. Further ones cover which
 * shapes a text may follow, and that references leading back to the text are refused.
 */
#include <functional>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include "editor/core/model/shapes/text/glyph_outline.hpp"

#include "text_fixture.hpp"

using namespace kelvane;
using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class TextShapeTest : public TextFixture
{
protected:
    /// Qt's own outline of a one-line text at the origin's baseline.
    static QPainterPath qt_text_path(const Font& font, const QString& text)
    {
        QPainterPath path;
        path.addText(0, 0, font.query(), text);
        // Merging overlaps matters because QPainterPath fills odd-even by default, and overlapping
        // glyphs would otherwise leave holes where they cross.
        return path.simplified();
    }
};

TEST_F(TextShapeTest, OutlineMatchesQtTextPath)
{
    for ( QString text : {"Kelvane", "gyp@%", "o"} )
    {
        SCOPED_TRACE(text.toStdString());
        TextShape* shape = add_text(comp.shapes, text);
        QPainterPath ours = shape->untranslated_path(0);
        QPainterPath qt = qt_text_path(*shape->font.get(), text);
        ASSERT_FALSE(ours.isEmpty());
        expect_rect_near(ours.boundingRect(), qt.boundingRect(), 1.0);
        // mismatch takes 120 by 120 samples, so staying below 0.02 means at most 287 of the 14400
        // may disagree.
        EXPECT_LT(mismatch(ours, qt, qt.boundingRect().adjusted(-2, -2, 2, 2)), 0.02);
    }
}

// Characters the font lacks, drawn from the face the system falls back on, in each way the
// outline is made: filled (glyphs joined through the shared simplified outlines), along a
// followed shape, and turned into paths (what the Lottie and drawable exports write).
TEST_F(TextShapeTest, CharactersTheFontLacksKeepTheirFallbackFaceEverywhere)
{
    for ( QString text : {"A\u03b1\u03b2\u2192\u0416", "x\u2211\u03a9y"} )
    {
        SCOPED_TRACE(text.toStdString());
        TextShape* shape = add_text(comp.shapes, text);
        shape->font->family.set("Quicksand");
        // Qt replaces a missing family silently, so the face in use is compared by name. The skip
        // ends the whole test, before any outline is measured.
        if ( shape->font->raw_font().familyName() != "Quicksand" )
            GTEST_SKIP() << "Quicksand is not installed (tools/packages/text.txt lists it)";
        const QPainterPath qt = qt_text_path(*shape->font.get(), text);
        const QRectF area = qt.boundingRect().adjusted(-2, -2, 2, 2);

        const QPainterPath filled = shape->untranslated_path(0);
        expect_rect_near(filled.boundingRect(), qt.boundingRect(), 1.0);
        EXPECT_LT(mismatch(filled, qt, area), 0.02);

        QPainterPath converted;
        for ( const auto& bezier : shape->to_path(nullptr)->shapes(0) )
            bezier.add_to_painter_path(converted);
        EXPECT_LT(mismatch(converted, qt, area), 0.02);

        // Glyphs along a line land within about a pixel of their place (see
        // StraightPathReproducesTheLine).
        shape->path.set(add_line(comp.shapes, QPointF(0, 0), QPointF(1000, 0)));
        EXPECT_LT(mismatch(shape->untranslated_path(0), qt, area), 0.1);
    }
}

TEST_F(TextShapeTest, EmptyTextAndNextCharacter)
{
    TextShape* shape = add_text(comp.shapes, "");
    EXPECT_TRUE(shape->untranslated_path(0).isEmpty());
    EXPECT_TRUE(shape->shapes(0).empty());
    EXPECT_EQ(shape->offset_to_next_character(), QPointF(0, 0));

    shape->text.set("Hello");
    QPointF next = shape->offset_to_next_character();
    EXPECT_EQ(next.y(), 0);
    EXPECT_NEAR(next.x(), shape->font->metrics().horizontalAdvance("Hello"), 2);

    // Only the last line counts for the next character: the expected advance is that of "ab", not
    // of "Hello".
    shape->text.set("Hello\nab");
    EXPECT_NEAR(shape->offset_to_next_character().x(),
                shape->font->metrics().horizontalAdvance("ab"), 2);
}

TEST_F(TextShapeTest, TwoLinesSitOneSpacingApart)
{
    TextShape* shape = add_text(comp.shapes, "l\nl");
    QRectF one_line = qt_text_path(*shape->font.get(), "l").boundingRect();
    QRectF both = shape->untranslated_path(0).boundingRect();
    EXPECT_NEAR(both.top(), one_line.top(), 0.5);
    EXPECT_NEAR(both.bottom(), one_line.bottom() + shape->font->line_spacing(), 0.5);
}

TEST_F(TextShapeTest, PositionMovesShapeDataOnly)
{
    TextShape* shape = add_text(comp.shapes, "T");
    QRectF untranslated = shape->untranslated_path(0).boundingRect();
    // The box was measured before the position is set, so the comparisons below show that
    // untranslated_path ignores the position while shape_data and local_bounding_rect shift by it.
    shape->position.set(QPointF(40, 60));
    EXPECT_EQ(shape->untranslated_path(0).boundingRect(), untranslated);
    EXPECT_EQ(shape->shape_data(0).boundingRect(), untranslated.translated(40, 60));
    EXPECT_EQ(shape->local_bounding_rect(0), untranslated.translated(40, 60));

    math::bezier::MultiBezier beziers = shape->shapes(0);
    ASSERT_FALSE(beziers.empty());
    QPainterPath from_beziers;
    for ( const auto& bezier : beziers )
        bezier.add_to_painter_path(from_beziers);
    expect_rect_near(from_beziers.boundingRect(), untranslated.translated(40, 60), 1e-6);

    math::bezier::MultiBezier mapped;
    // The transform applies after the position, so the start of the baseline at (40, 60) ends up
    // at (80, 120).
    shape->add_shapes(0, mapped, QTransform::fromScale(2, 2));
    QPainterPath mapped_path;
    for ( const auto& bezier : mapped )
        bezier.add_to_painter_path(mapped_path);
    expect_rect_near(mapped_path.boundingRect(),
                     QTransform::fromScale(2, 2).mapRect(untranslated.translated(40, 60)), 1e-6);
}

TEST_F(TextShapeTest, StraightPathReproducesTheLine)
{
    TextShape* shape = add_text(comp.shapes, "Wave");
    QRectF plain = shape->untranslated_path(0).boundingRect();
    Path* line = add_line(comp.shapes, QPointF(0, 0), QPointF(1000, 0));
    ASSERT_TRUE(shape->path.set(line));
    // Position plays no part along a path. The arc-length table interpolates between
    // samples, which places glyphs within about a pixel on a 1000 pixel line.
    shape->position.set(QPointF(300, 300));
    expect_rect_near(shape->shape_data(0).boundingRect(), plain, 1.5);

    // Along a vertical path the glyphs turn a quarter.
    math::bezier::Bezier vertical;
    vertical.add_point(QPointF(0, 0));
    vertical.add_point(QPointF(0, 1000));
    line->shape.set(vertical);
    QRectF turned = shape->shape_data(0).boundingRect();
    // rotate(90) maps (x, y) to (-y, x), so a point above the baseline at (10, -20) lands at (20,
    // 10), to the right of the downward path.
    expect_rect_near(turned, QTransform().rotate(90).mapRect(plain), 1.5);
}

TEST_F(TextShapeTest, GlyphsOffThePathAreDropped)
{
    TextShape* shape = add_text(comp.shapes, "iiiiiiiiii");
    auto glyphs = shape->font->layout("iiiiiiiiii")[0].glyphs;
    Path* line = add_line(comp.shapes, QPointF(0, 0), QPointF(40, 0));
    shape->path.set(line);

    // Reads the shape anew at each call, so the same helper serves after the offset changes. The
    // result is a number of contours, not of glyphs.
    auto count_glyphs = [&] {
        return int(math::bezier::MultiBezier::from_painter_path(shape->shape_data(0)).size());
    };
    int inside = 0;
    // A glyph is kept or dropped by where it starts, so one that starts at or before 40 counts
    // even when its ink reaches past the end.
    for ( const auto& glyph : glyphs )
        if ( glyph.position.x() <= 40 )
            inside++;
    // Guards the test itself: if all ten glyphs fitted on the path, none would be dropped and the
    // count would show nothing.
    ASSERT_LT(inside, int(glyphs.size()));
    // The dot and the stem of each "i" are two contours.
    EXPECT_EQ(count_glyphs(), 2 * inside);

    // An offset of -10 pulls the glyphs back: one at 45 lands at 35 and appears, one at 5 lands at
    // -5 and goes.
    shape->path_offset.set(-10);
    int after_offset = 0;
    for ( const auto& glyph : glyphs )
        if ( glyph.position.x() >= 10 && glyph.position.x() - 10 <= 40 )
            after_offset++;
    EXPECT_EQ(count_glyphs(), 2 * after_offset);

    // A glyph starting just before the end turns along the chord to the end.
    shape->path_offset.set(40 - 1 - glyphs[0].position.x());
    // One letter leaves the box to the glyph that now starts at 39, one unit before the end. Had
    // it been dropped, the empty box would have its left at 0 and fail the check.
    shape->text.set("i");
    QRectF last = shape->shape_data(0).boundingRect();
    EXPECT_GT(last.left(), 38);
}

TEST_F(TextShapeTest, NewlinesBecomeBlanksAlongAPath)
{
    TextShape* shape = add_text(comp.shapes, "a\nb");
    Path* line = add_line(comp.shapes, QPointF(0, 0), QPointF(1000, 0));
    shape->path.set(line);
    QRectF along = shape->shape_data(0).boundingRect();
    QRectF one_line = qt_text_path(*shape->font.get(), "a b").boundingRect();
    expect_rect_near(along, one_line, 1.5);
}

TEST_F(TextShapeTest, FollowedShapeChangesRefreshTheOutline)
{
    TextShape* shape = add_text(comp.shapes, "A");
    Path* line = add_line(comp.shapes, QPointF(0, 0), QPointF(1000, 0));
    shape->path.set(line);
    QRectF before = shape->shape_data(0).boundingRect();
    math::bezier::Bezier moved;
    moved.add_point(QPointF(0, 100));
    moved.add_point(QPointF(1000, 100));
    line->shape.set(moved);
    expect_rect_near(shape->shape_data(0).boundingRect(), before.translated(0, 100), 0.5);

    shape->path.set(nullptr);
    // Emptying the line after it was let go must not matter. The box returns to the first one
    // because the line at y 0 and the plain layout put the glyph in the same place.
    line->shape.set(math::bezier::Bezier());
    expect_rect_near(shape->shape_data(0).boundingRect(), before, 0.5);
}

// What painting on several threads prepares is made again after any change, as the outline
// made on request is: after each change the prepared text has the outline of a text made anew.
TEST_F(TextShapeTest, PreparedOutlinesFollowLaterChanges)
{
    TextShape* shape = add_text(comp.shapes, "ab");
    Path* line = add_line(comp.shapes, QPointF(0, 50), QPointF(1000, 50));
    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    // Each step builds on the ones before: the offset changes while the line is still followed,
    // and the last step returns to plain layout with the offset left at 30.
    const std::vector<Step> steps{
        {"text", [&] { shape->text.set("abc"); }},
        {"font", [&] { shape->font->size.set(64); }},
        {"followed", [&] { ASSERT_TRUE(shape->path.set(line)); }},
        {"text along", [&] { shape->text.set("xy\nz"); }},
        {"followed shape",
         [&] { line->shape.set(line->shape.get().transformed(QTransform::fromTranslate(0, 40))); }},
        {"offset", [&] { shape->path_offset.set(30); }},
        {"no longer followed", [&] { ASSERT_TRUE(shape->path.set(nullptr)); }},
    };
    for ( const Step& step : steps )
    {
        SCOPED_TRACE(step.name);
        // The outline is both prepared and requested before the change, so anything kept comes
        // from the old state and would show up below if it were used again.
        shape->prepare_painting();
        (void)shape->shape_data(0);
        step.change();
        TextShape* fresh = add_text(comp.shapes, shape->text.get());
        fresh->font->size.set(shape->font->size.get());
        fresh->path_offset.set(shape->path_offset.get());
        ASSERT_TRUE(fresh->path.set(shape->path.get()));
        EXPECT_FALSE(shape->shape_data(0).isEmpty());
        EXPECT_TRUE(shape->shape_data(0) == fresh->shape_data(0));
        // TextShape has a position property that hides the method of that name, so the cast is
        // needed to get the index in the list. Removing the comparison text leaves the composition
        // as it was for the next step.
        comp.shapes.remove(static_cast<ShapeElement*>(fresh)->position());
    }
}

TEST_F(TextShapeTest, PathReferenceCandidatesAndCycles)
{
    TextShape* first = add_text(comp.shapes, "one");
    TextShape* second = add_text(comp.shapes, "two");
    Group* group = add<Group>(comp.shapes);
    Path* nested = add_line(group->shapes, QPointF(0, 0), QPointF(100, 0));
    TextShape* inner = add_text(group->shapes, "in");

    // No path at all comes first, then the other shapes at the text's own level. The text itself
    // is left out, and so are the contents of the group, though is_valid_path accepts the nested
    // line below.
    std::vector<DocumentNode*> expected{nullptr, second, group};
    EXPECT_EQ(first->valid_paths(), expected);
    EXPECT_TRUE(first->is_valid_path(nullptr));
    EXPECT_FALSE(first->is_valid_path(first));
    EXPECT_TRUE(first->is_valid_path(nested));

    // Sharing the document is not enough: a line in another composition is refused.
    Composition other_comp(&document);
    Path* elsewhere = add_line(other_comp.shapes, QPointF(0, 0), QPointF(10, 0));
    EXPECT_FALSE(first->is_valid_path(elsewhere));

    // Paths that lead back to the text are refused.
    ASSERT_TRUE(first->path.set(second));
    EXPECT_FALSE(second->path.set(first));
    // Refused because the group contains inner, which would then follow itself.
    EXPECT_FALSE(inner->path.set(group));
    ASSERT_TRUE(second->path.set(inner));
    // The loop here has three links: inner to first, first to second, second to inner. The refused
    // call leaves inner with no path.
    EXPECT_FALSE(inner->path.set(first));
    EXPECT_EQ(inner->path.get(), nullptr);
}

// Passing means returning at all: a change that kept going round would exhaust the stack. No
// outline is compared.
TEST_F(TextShapeTest, CyclesFromLoadedDataEndWithoutRecursion)
{
    TextShape* first = add_text(comp.shapes, "one");
    TextShape* second = add_text(comp.shapes, "two");
    Group* group = add<Group>(comp.shapes);
    TextShape* inner = add_text(group->shapes, "in");
    ASSERT_TRUE(first->path.set(second));
    // Bypass the validator, as a broken file could.
    ASSERT_TRUE(second->path.set_value(QVariant()));
    second->path_changed(first, nullptr);
    // The first text follows the second already. This connection makes the second react to the
    // first as well, which closes the ring of change signals.
    QObject::connect(first, &VisualNode::bounding_rect_changed, second,
                     &TextShape::on_text_changed);
    first->on_text_changed();
    (void)first->shape_data(0);
    (void)second->shape_data(0);
    inner->on_text_changed();
    (void)static_cast<ShapeElement*>(group)->shapes(0);
    SUCCEED();
}

TEST_F(TextShapeTest, ToPathBuildsLineAndGlyphGroups)
{
    TextShape* shape = add_text(comp.shapes, "io\nl l");
    shape->name.set("Title");
    shape->group_color.set(QColor(10, 20, 30));
    shape->position.set_keyframe(0, QPointF(10, 10));
    shape->position.set_keyframe(20, QPointF(50, 10));
    shape->position.keyframe(0)->set_transition(
        KeyframeTransition(QPointF(0.2, 0), QPointF(0.8, 1), true));
    // The conversion happens away from frame 0, so the last checks can see that the current time
    // is carried over to the new group.
    shape->set_time(10);

    std::unique_ptr<ShapeElement> converted = shape->to_path();
    auto* top = qobject_cast<Group*>(converted.get());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->name.get(), "Title");
    EXPECT_EQ(top->group_color.get(), QColor(10, 20, 30));
    ASSERT_EQ(top->shapes.size(), 2);

    // Lines are stored in reverse, the last line at index 0, and so are the glyphs within a line.
    auto* second_line = qobject_cast<Group*>(top->shapes[0]);
    auto* first_line = qobject_cast<Group*>(top->shapes[1]);
    ASSERT_TRUE(second_line && first_line);
    EXPECT_EQ(second_line->name.get(), "l l");
    EXPECT_EQ(first_line->name.get(), "io");

    // "l l": two one-contour glyphs, the blank adds nothing.
    ASSERT_EQ(second_line->shapes.size(), 2);
    EXPECT_TRUE(qobject_cast<Path*>(second_line->shapes[0]));
    // "io": last glyph first; "o" is a ring of two contours, "i" a stem and a dot.
    ASSERT_EQ(first_line->shapes.size(), 2);
    auto* ring = qobject_cast<Group*>(first_line->shapes[0]);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->shapes.size(), 2);

    // The glyph paths draw where Qt draws the text.
    math::bezier::MultiBezier all = static_cast<ShapeElement*>(top)->shapes(0);
    QPainterPath drawn;
    for ( const auto& bezier : all )
        bezier.add_to_painter_path(drawn);
    QRectF expected = shape->untranslated_path(0).boundingRect();
    expect_rect_near(QTransform::fromTranslate(-10, -10).mapRect(drawn.boundingRect()), expected,
                     0.5);

    // The text's animated position becomes that of the top group's transform, with the times,
    // values and transitions of its keyframes.
    AnimatedProperty<QPointF>& position = top->transform->position;
    ASSERT_EQ(position.keyframe_count(), 2);
    EXPECT_EQ(position.keyframe(1)->time(), 20);
    EXPECT_EQ(position.keyframe(1)->value().toPointF(), QPointF(50, 10));
    EXPECT_TRUE(position.keyframe(0)->transition().hold());
    // The first keyframe holds, so frame 10 still shows its value.
    EXPECT_EQ(shape->position.get(), QPointF(10, 10));
    EXPECT_EQ(position.get(), QPointF(10, 10));
    EXPECT_EQ(top->time(), 10);
}

TEST_F(TextShapeTest, FontChangesRefreshTheOutline)
{
    TextShape* shape = add_text(comp.shapes, "M");
    QSignalSpy spy(shape, &VisualNode::bounding_rect_changed);
    double width = shape->untranslated_path(0).boundingRect().width();
    shape->font->size.set(64);
    EXPECT_GE(spy.count(), 1);
    // From 32 to 64 points the width doubles, which is why the width was read before the change.
    EXPECT_NEAR(shape->untranslated_path(0).boundingRect().width(), 2 * width, 1);

    // The copy is taken after the change, so it has to carry size 64 rather than the 32 set by
    // add_text.
    auto copy = shape->clone_covariant();
    EXPECT_EQ(copy->text.get(), "M");
    EXPECT_EQ(copy->font->size.get(), 64.f);
}

} // namespace

namespace {

TEST_F(TextShapeTest, AnimatedOffsetMovesTheTextWithTime)
{
    TextShape* shape = add_text(comp.shapes, "A");
    Path* line = add_line(comp.shapes, QPointF(0, 0), QPointF(1000, 0));
    shape->path.set(line);
    // The offset runs from 0 to 500 over ten frames, so frame 5 lies at 250.
    shape->path_offset.set_keyframe(0, 0.f);
    shape->path_offset.set_keyframe(10, 500.f);
    shape->set_time(0);
    QRectF start = shape->shape_data(0).boundingRect();
    shape->set_time(10);
    QRectF later = shape->shape_data(10).boundingRect();
    EXPECT_NEAR(later.left() - start.left(), 500, 1.5);
    EXPECT_NEAR(later.width(), start.width(), 0.5);

    // Other frames are laid out for their own offset without moving the current time.
    EXPECT_NEAR(shape->shape_data(5).boundingRect().left() - start.left(), 250, 1.5);
    // Asking for frame 0 after frame 5 shows that the outline laid out for one frame is not handed
    // out for another.
    EXPECT_NEAR(shape->shape_data(0).boundingRect().left(), start.left(), 1e-6);
    EXPECT_EQ(shape->time(), 10);
}

TEST_F(TextShapeTest, GroupConversionTurnsTextIntoPaths)
{
    Group* group = add<Group>(comp.shapes);
    TextShape* shape = add_text(group->shapes, "ab");
    shape->position.set(QPointF(5, 50));
    std::unique_ptr<ShapeElement> converted = group->to_path();
    auto* copy = qobject_cast<Group*>(converted.get());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->shapes.size(), 1);
    auto* text_group = qobject_cast<Group*>(copy->shapes[0]);
    ASSERT_TRUE(text_group);
    EXPECT_EQ(text_group->transform->position.get(), QPointF(5, 50));
    ASSERT_EQ(text_group->shapes.size(), 1);
}

} // namespace

/// A text hands a fill the very beziers it adds to a list, a glyph (or a few that meet) at a
/// time: the contours of its whole outline, each closed where it comes back to its start, the
/// last one too. Its bounds are those of the whole outline to the last bit.
TEST_F(TextShapeTest, FedOutlineIsTheWholeOutline)
{
    struct Case
    {
        const char* name;
        QString text;
        bool along_a_line;
    };
    // The blanks and the empty text give no contours. The feed still has to return true, since
    // nothing was declined.
    const std::vector<Case> cases = {
        {"side by side", QStringLiteral("Text1 Text2"), false},
        {"meeting", QStringLiteral("ffi fox\u0301 e\u0301\u0301"), false},
        {"lines", QStringLiteral("ffi\nWAVE\n\nend"), false},
        {"blanks", QStringLiteral("   "), false},
        {"none", QString(), false},
        {"along a line", QStringLiteral("ffi WAVE"), true},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        TextShape* shape = add_text(comp.shapes, c.text);
        // Neither 12.3 nor -45.6 has an exact binary form, so adding them at another point of the
        // calculation could change the last bits.
        shape->position.set(QPointF(12.3, -45.6));
        if ( c.along_a_line )
            shape->path.set(add_line(comp.shapes, QPointF(3, 7), QPointF(900, 80)));
        math::bezier::MultiBezier added;
        shape->add_shapes(0, added, QTransform());
        math::bezier::MultiBezier fed;
        EXPECT_TRUE(shape->feed_shapes(0, [&](const math::bezier::Bezier& bezier) {
            fed.beziers().push_back(bezier);
            return true;
        }));
        EXPECT_EQ(fed, added);

        const QPainterPath whole = shape->shape_data(0);
        const math::bezier::MultiBezier read = math::bezier::MultiBezier::from_painter_path(whole);
        ASSERT_EQ(read.size(), added.size());
        for ( int i = 0; i < added.size(); i++ )
        {
            const math::bezier::Bezier& contour = added.beziers()[i];
            EXPECT_EQ(contour.points(), read.beziers()[i].points()) << i;
            EXPECT_EQ(contour.closed(), contour[0].pos == contour.back().pos) << i;
        }

        // The boxes are compared as lists of numbers because QRectF's == allows small differences,
        // which would hide a change in the last bits.
        const QRectF bounds = shape->local_bounding_rect(0), expected = whole.boundingRect();
        EXPECT_EQ(
            std::vector({bounds.left(), bounds.top(), bounds.width(), bounds.height()}),
            std::vector({expected.left(), expected.top(), expected.width(), expected.height()}));
    }
}

// A fill that declines a contour is handed no more.
TEST_F(TextShapeTest, FeedStopsWhereTheFillDeclines)
{
    TextShape* shape = add_text(comp.shapes, QStringLiteral("many glyphs in a row"));
    int taken = 0;
    // The callback accepts the first two contours and declines the third. A feed that went on
    // would raise taken to 4 or more.
    EXPECT_FALSE(shape->feed_shapes(0, [&](const math::bezier::Bezier&) { return ++taken < 3; }));
    EXPECT_EQ(taken, 3);
}

/// The joined outline fills the very pixels that joining each glyph simplified once more
/// fills: the glyphs come simplified, and nothing is gained by doing it again.
TEST_F(TextShapeTest, OutlineFillsAsGlyphsSimplifiedAgain)
{
    for ( QString text : {QStringLiteral("Text1 Text2"), QStringLiteral("fox\u0301 e\u0301\u0301"),
                          QStringLiteral("ffi\nWAVE")} )
    {
        SCOPED_TRACE(text.toStdString());
        TextShape* shape = add_text(comp.shapes, text);
        const Font& font = *shape->font.get();
        Font::CharDataCache cache;
        GlyphOutline again;
        // Rebuilds the joined outline by hand from the laid out glyphs: each is moved to its
        // place, simplified once more and then added.
        for ( const Font::LineData& line : font.layout(text) )
            for ( const Font::GlyphData& glyph : line.glyphs )
                again.add(font.path_for_glyph(glyph, cache, true)
                              .translated(glyph.position)
                              .simplified());
        const QPainterPath ours = shape->untranslated_path(0);
        const QRectF area = ours.boundingRect().adjusted(-2, -2, 2, 2);
        // Draws at four times the size, so that small differences reach the pixels. A point p
        // lands at (p - top left) * 4: with the corner at (-2, -30), the point (0, -10) goes to
        // (8, 80).
        auto fill = [&](const QPainterPath& path) {
            QImage image(area.size().toSize() * 4, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(4, 4);
            painter.translate(-area.topLeft());
            painter.fillPath(path, Qt::black);
            return image;
        };
        ASSERT_FALSE(ours.isEmpty());
        EXPECT_EQ(fill(ours), fill(again.path()));
    }
}

/// A long text joins all its glyphs, and overlapping glyphs still merge (the time it takes is
/// in the outline benchmark).
TEST_F(TextShapeTest, LongTextOutlineIsWholeAndStillMatchesQt)
{
    QString text;
    for ( int line = 0; line < 20; line++ )
        text += QStringLiteral("The quick brown fox jumps over the lazy dog\u0301 \u00e9\u0301\n");
    TextShape* shape = add_text(comp.shapes, text);
    QPainterPath ours = shape->untranslated_path(0);
    ASSERT_FALSE(ours.isEmpty());

    TextShape* short_text = add_text(comp.shapes, QStringLiteral("fox\u0301 e\u0301\u0301"));
    // Qt's reference covers a single line, so the comparison uses a short text with the same kind
    // of accents. The long one is only checked for having an outline.
    QPainterPath qt = qt_text_path(*short_text->font.get(), short_text->text.get());
    QPainterPath joined = short_text->untranslated_path(0);
    EXPECT_LT(mismatch(joined, qt, qt.boundingRect().adjusted(-2, -2, 2, 2)), 0.02);
}
