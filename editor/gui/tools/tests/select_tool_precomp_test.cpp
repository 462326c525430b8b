/*
 * Clicks single scene points with the select tool and compares the whole resulting selection with
 * the one expected, to pin down where a pre-composition layer can be hit. A point counts for the
 * layer only if, taken back through the layer's transform and timing, it lands on something the
 * inner composition draws and lies within the layer's size. Otherwise the click falls through to
 * the square beneath, or to nothing. The fixture builds the scene once per test, and the tests
 * then change the layer or its content between clicks.
 */
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "tool_canvas_fixture.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using graphics::test::add_named;
using Nodes = std::vector<model::VisualNode*>;

namespace {

/**
 * The select tool over a red square (50,50)-(250,250) under a pre-composition layer of
 * 100 x 100 at (100,100), showing a composition whose only drawing is a filled square
 * (0,0)-(30,30) in its corner, and a filled bar (80,40)-(180,60) that runs past its right edge
 * and past the red square.
 */
class SelectPreCompTest : public tools::test::ToolCanvasFixture
{
protected:
    SelectPreCompTest()
    {
        comp->animation->last_frame.set(60);
        square = filled_group(comp->shapes, "square", {50, 50, 200, 200});

        inner = doc->assets()->add_comp_no_undo();
        inner->width.set(100);
        inner->height.set(100);
        inner->animation->last_frame.set(60);
        corner = filled_group(inner->shapes, "corner", {0, 0, 30, 30});
        filled_group(inner->shapes, "bar", {80, 40, 100, 20});

        pre = add_named<model::PreCompLayer>(doc, comp->shapes, "pre");
        pre->composition.set(inner);
        pre->size.set(QSizeF(100, 100));
        pre->transform->position.set(QPointF(100, 100));
        use_tool("select");
    }

    /// A group holding a fill and a rectangle spanning box.
    model::Group* filled_group(model::ObjectListProperty<model::ShapeElement>& list,
                               const char* name, const QRectF& box)
    {
        // The fill goes in before the rectangle, so the tests reach the rectangle as shapes[1].
        auto group = add_named<model::Group>(doc, list, name);
        add_named<model::Fill>(doc, group->shapes, "fill")->color.set(QColor(Qt::red));
        rect(group->shapes, "box", box);
        return group;
    }

    // Clicks by a drag of one point and returns everything selected afterwards. The selection
    // stays for the next call, so handles of a node picked earlier can lie under a later point.
    Nodes picked(const QPointF& point)
    {
        drag({point});
        return scene.selection();
    }

    enum Hit
    {
        PreComposition,
        Square,
        Nothing,
    };

    struct PickCase
    {
        const char* what;
        QPointF point;
        Hit hit;
    };

    void expect_picks(std::initializer_list<PickCase> cases)
    {
        for ( const PickCase& c : cases )
        {
            const Nodes expected = c.hit == PreComposition ? Nodes{pre}
                                   : c.hit == Square       ? Nodes{square}
                                                           : Nodes{};
            // Does not stop at a failure, so the remaining cases still run, and the text tells
            // which one failed.
            EXPECT_EQ(picked(c.point), expected) << c.what;
        }
    }

    model::Group* square = nullptr;
    model::Composition* inner = nullptr;
    model::Group* corner = nullptr;
    model::PreCompLayer* pre = nullptr;
};

TEST_F(SelectPreCompTest, AClickPicksThePreCompositionOnlyWhereItDraws)
{
    // With the layer at (100, 100), inner points are the scene points less 100: (190, 150) is (90,
    // 50), on the bar and inside the width of 100, while (220, 150) is (120, 50), on the bar but
    // cut off.
    expect_picks({
        {"on its drawing", {115, 115}, PreComposition},
        {"on a transparent part", {160, 160}, Square},
        {"on the part of the bar within its size", {190, 150}, PreComposition},
        {"on the part of the bar clipped away, over the square", {220, 150}, Square},
        {"on the part of the bar clipped away, over nothing", {265, 150}, Nothing},
        {"away from everything", {380, 380}, Nothing},
    });

    // Its drawing moves: the next click follows it.
    qobject_cast<model::Rect*>(corner->shapes[1])->position.set(QPointF(65, 65));
    // The position is the rectangle's centre, so the corner square now covers (150,150)-(180,180)
    // in the scene.
    EXPECT_EQ(picked({115, 115}), Nodes{square});
    EXPECT_EQ(picked({165, 165}), Nodes{pre});
}

TEST_F(SelectPreCompTest, AScaledAndMovedPreCompositionIsHitWhereItDrawsNow)
{
    pre->transform->position.set(QPointF(60, 60));
    pre->transform->scale.set(QVector2D(2, 2));
    // A scene point is now 60 plus twice the inner point. So (115, 125) is (27.5, 32.5), just
    // below the corner square, and (270, 150) is (105, 45), past the width of 100 and also right
    // of the red square.
    expect_picks({
        {"on its drawing, scaled", {100, 100}, PreComposition},
        {"where its drawing was", {115, 125}, Square},
        {"on a transparent part", {200, 200}, Square},
        {"on the bar within its size", {240, 150}, PreComposition},
        {"on the bar clipped away", {270, 150}, Nothing},
    });
}

TEST_F(SelectPreCompTest, ATimeShiftedPreCompositionIsHitWhereItsContentIsAtItsOwnTime)
{
    auto box = qobject_cast<model::Rect*>(corner->shapes[1]);
    ASSERT_NE(box, nullptr);
    box->position.set_keyframe(0, QPointF(15, 15));
    box->position.set_keyframe(10, QPointF(75, 15));
    // Outer frame 10 shows inner frame 0, and outer frame 20 shows inner frame 10.
    pre->timing->start_time.set(10);
    // Its matrix goes by the outer time, its content by its own.
    pre->transform->position.set_keyframe(10, QPointF(100, 100));
    pre->transform->position.set_keyframe(20, QPointF(120, 100));

    doc->set_current_time(10);
    EXPECT_EQ(picked({125, 115}), Nodes{pre}) << "its content at its own frame 0";
    // This is inner (85, 15), inside the box only once it has moved to 60-90 across. Content read
    // at the outer time would swap the results of these two clicks.
    EXPECT_EQ(picked({185, 115}), Nodes{square}) << "where its content is at frame 10";

    doc->set_current_time(20);
    // The layer has moved to x = 120, so this is again inner (85, 15), now covered by the box.
    EXPECT_EQ(picked({205, 115}), Nodes{pre}) << "its content moved, at its own frame 10";
    // Clear of the anchor handle of the layer, now selected, at its origin (120, 100).
    EXPECT_EQ(picked({140, 125}), Nodes{square}) << "where its content was";
}

} // namespace
