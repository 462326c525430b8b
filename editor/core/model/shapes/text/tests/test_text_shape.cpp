#include "text_fixture.hpp"

#include <QTextLayout>

#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;
namespace math = kelvane::math;

namespace {

class TextShapeTest : public TextFixture
{
protected:
    /// Qt's own outline of a one-line text in the font, at its baseline.
    static QPainterPath qt_outline(const QString& text, const QFont& font)
    {
        QPainterPath path;
        path.addText(0, 0, font, text);
        return path;
    }

    Path* add_line(double length)
    {
        auto line = std::make_unique<Path>(&document);
        math::bezier::Bezier bez;
        bez.points().push_back(math::bezier::Point(QPointF(0, 0)));
        bez.points().push_back(math::bezier::Point(QPointF(length, 0)));
        line->shape.set(bez);
        return static_cast<Path*>(comp.shapes.insert(std::move(line)));
    }
};

TEST_F(TextShapeTest, OutlineMatchesQtGlyphPaths)
{
    TextShape* text = add_text("Kelvane 42");
    QPainterPath expected = qt_outline("Kelvane 42", text->font->query());
    const QPainterPath& ours = text->untranslated_path(0);
    QRectF a = ours.boundingRect(), b = expected.boundingRect();
    EXPECT_NEAR(a.left(), b.left(), 0.5);
    EXPECT_NEAR(a.right(), b.right(), 0.5);
    EXPECT_NEAR(a.top(), b.top(), 0.5);
    EXPECT_NEAR(a.bottom(), b.bottom(), 0.5);
    // Inside and outside agree on a grid over the text.
    int mismatches = 0, samples = 0;
    for ( double x = b.left(); x < b.right(); x += 0.7 )
        for ( double y = b.top(); y < b.bottom(); y += 0.7 )
        {
            samples++;
            if ( ours.contains(QPointF(x, y)) != expected.contains(QPointF(x, y)) )
                mismatches++;
        }
    EXPECT_LT(mismatches, samples / 50);

    text->position.set(QPointF(10, 30));
    EXPECT_EQ(text->shape_data(0).boundingRect(), a.translated(10, 30));
    EXPECT_EQ(text->untranslated_path(0).boundingRect(), a);
    math::bezier::MultiBezier shapes = text->shapes(0);
    EXPECT_GE(shapes.size(), 9);
}

TEST_F(TextShapeTest, EmptyTextAndNextCharacter)
{
    TextShape* text = add_text("");
    EXPECT_TRUE(text->untranslated_path(0).isEmpty());
    text->text.set("ab");
    auto lines = text->font->layout("ab");
    EXPECT_EQ(text->offset_to_next_character(), lines.back().advance);
    EXPECT_GT(text->offset_to_next_character().x(), 0);
    EXPECT_EQ(text->offset_to_next_character().y(), 0);
}

TEST_F(TextShapeTest, AlongAPath)
{
    Path* line = add_line(100);
    TextShape* text = add_text("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii");
    const double straight_width = text->untranslated_path(0).boundingRect().right();
    ASSERT_GT(straight_width, 120);
    ASSERT_TRUE(text->path.set(line));
    QRectF bent = text->untranslated_path(0).boundingRect();
    // The last glyph starts before the end and may reach past it by its own width.
    EXPECT_LT(bent.right(), 110);
    EXPECT_GT(bent.right(), 90);

    text->path_offset.set(-10);
    bent = text->untranslated_path(0).boundingRect();
    EXPECT_GE(bent.left(), -0.5);
    // Position plays no part along a path.
    text->position.set(QPointF(50, 50));
    EXPECT_EQ(text->shape_data(0).boundingRect(), bent);

    // Newlines become blanks on a path.
    text->text.set("a\nb");
    text->path_offset.set(0);
    EXPECT_LT(text->untranslated_path(0).boundingRect().height(), text->font->line_spacing());
}

TEST_F(TextShapeTest, PathReferences)
{
    Path* sibling = add_line(10);
    TextShape* text = add_text("x");
    auto group = std::make_unique<Group>(&document);
    auto* nested = static_cast<Path*>(group->shapes.insert(std::make_unique<Path>(&document)));
    comp.shapes.insert(std::move(group));
    Composition other(&document);
    auto* elsewhere = static_cast<Path*>(other.shapes.insert(std::make_unique<Path>(&document)));

    EXPECT_TRUE(text->is_valid_path(nullptr));
    EXPECT_FALSE(text->is_valid_path(text));
    EXPECT_TRUE(text->is_valid_path(nested));
    EXPECT_FALSE(text->is_valid_path(elsewhere));
    auto options = text->valid_paths();
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0], nullptr);
    EXPECT_EQ(options[1], sibling);
}

TEST_F(TextShapeTest, TextsFollowingEachOtherStop)
{
    TextShape* a = add_text("ab");
    TextShape* b = add_text("cd");
    ASSERT_TRUE(a->path.set(b));
    ASSERT_TRUE(b->path.set(a));
    // Each computes the other once and stops; no endless recursion.
    (void)a->untranslated_path(0);
    (void)b->untranslated_path(0);
    SUCCEED();
}

TEST_F(TextShapeTest, ConvertsToGroupsOfPaths)
{
    TextShape* text = add_text("o-\n i");
    text->name.set("words");
    text->position.set_keyframe(0, QPointF(0, 0));
    text->position.set_keyframe(10, QPointF(5, 5));
    auto converted = text->to_path();
    auto* top = qobject_cast<Group*>(converted.get());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->name.get(), "words");
    ASSERT_EQ(top->shapes.size(), 2);
    auto* second_line = qobject_cast<Group*>(top->shapes[0]);
    auto* first_line = qobject_cast<Group*>(top->shapes[1]);
    ASSERT_TRUE(second_line && first_line);
    EXPECT_EQ(second_line->name.get(), " i");
    EXPECT_EQ(first_line->name.get(), "o-");
    // "-" is one path, "o" (two contours) a group of two, listed last glyph first.
    ASSERT_EQ(first_line->shapes.size(), 2);
    EXPECT_TRUE(qobject_cast<Path*>(first_line->shapes[0]));
    auto* ring = qobject_cast<Group*>(first_line->shapes[1]);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->shapes.size(), 2);
    // The blank adds nothing; "i" has two contours.
    EXPECT_EQ(second_line->shapes.size(), 1);
    EXPECT_EQ(top->transform->position.keyframe_count(), 2);
}

} // namespace
