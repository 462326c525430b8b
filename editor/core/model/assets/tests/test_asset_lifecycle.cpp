/*
 * Checks that assets which are in use can be taken out of a document, brought back by undo and
 * torn down with it. UsedAssets builds the shared scene: three colours, three gradients with their
 * stops, and thirty groups of fill, stroke and rect that refer to them. The first test follows the
 * references through removal, undo and redo. The second destroys the document at four different
 * points of its history.
 */
#include <gtest/gtest.h>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

using namespace kelvane::model;

namespace {

/// A document whose shapes use its colours and gradients many times over.
struct UsedAssets
{
    // The document must stay first, because the initialisers of the next two members read it.
    std::unique_ptr<Document> document = std::make_unique<Document>();
    Assets* assets = document->assets();
    Composition* comp = assets->add_comp_no_undo();
    std::vector<NamedColor*> colors;
    std::vector<Gradient*> gradients;
    std::vector<GradientColors*> stops;

    UsedAssets()
    {
        for ( int i = 0; i < 3; i++ )
        {
            colors.push_back(assets->add_color(QColor(i * 60, 0, 0)));
            stops.push_back(assets->add_gradient_colors());
            stops.back()->colors.set(QGradientStops{{0, Qt::red}, {1, QColor(0, 0, i * 60)}});
            gradients.push_back(assets->add_gradient());
            gradients.back()->set_colors(stops.back());
        }
        // Each pass appends three shapes, so shapes[3 * i] is the fill, 3 * i + 1 the stroke and 3
        // * i + 2 the rect of pass i.
        for ( int i = 0; i < 30; i++ )
        {
            auto fill = std::make_unique<Fill>(document.get());
            // The cast gives both branches a common type. Odd passes use a colour, even ones a
            // gradient: pass 4 takes gradients[1].
            fill->set_use(i % 2 ? static_cast<BrushStyle*>(colors[i % 3]) : gradients[i % 3]);
            auto stroke = std::make_unique<Stroke>(document.get());
            stroke->set_use(colors[(i + 1) % 3]);
            auto rect = std::make_unique<Rect>(document.get());
            rect->size.set(QSizeF(10, 10));
            document->push_command(
                new kelvane::command::AddObject<ShapeElement>(&comp->shapes, std::move(fill)));
            document->push_command(
                new kelvane::command::AddObject<ShapeElement>(&comp->shapes, std::move(stroke)));
            document->push_command(
                new kelvane::command::AddObject<ShapeElement>(&comp->shapes, std::move(rect)));
        }
    }

    // Pushes the command directly instead of calling remove_if_unused(), so an asset goes even
    // while shapes use it.
    template <class T, class List>
    void remove(T* asset, List* list)
    {
        document->push_command(new kelvane::command::RemoveObject<T>(asset, &list->values));
    }
};

} // namespace

TEST(AssetLifecycle, RemovedAssetsComeBackWithTheirUsers)
{
    UsedAssets scene;
    Fill* first_fill = static_cast<Fill*>(scene.comp->shapes[0]);
    ASSERT_EQ(first_fill->use.get(), scene.gradients[0]);
    // Ten strokes (i = 0, 3, ... 27) and five fills (i = 1, 7, 13, 19, 25) use this colour.
    const std::size_t colour_users = scene.colors[1]->users().size();
    EXPECT_GT(colour_users, 10u);

    scene.remove(scene.gradients[0], scene.assets->gradients());
    scene.remove(scene.colors[1], scene.assets->colors());
    scene.remove(scene.stops[1], scene.assets->gradient_colors());
    EXPECT_EQ(first_fill->use.get(), nullptr);
    // Pass 4 used gradients[1], which was not removed itself: losing its stops is enough to clear
    // the fill's reference.
    EXPECT_EQ(static_cast<Fill*>(scene.comp->shapes[3 * 4])->use.get(), nullptr);
    EXPECT_EQ(scene.gradients[1]->colors.get(), nullptr);

    for ( int i = 0; i < 3; i++ )
        scene.document->undo();
    EXPECT_EQ(first_fill->use.get(), scene.gradients[0]);
    EXPECT_EQ(scene.gradients[1]->colors.get(), scene.stops[1]);
    EXPECT_EQ(scene.colors[1]->users().size(), colour_users);
    // The fills of the gradient that lost its colours point at it again.
    EXPECT_EQ(static_cast<Fill*>(scene.comp->shapes[3 * 4])->use.get(), scene.gradients[1]);

    for ( int i = 0; i < 3; i++ )
        scene.document->redo();
    // The stroke of pass 0 uses colors[1], which redo has removed again.
    EXPECT_EQ(static_cast<Stroke*>(scene.comp->shapes[1])->use.get(), nullptr);
    EXPECT_FALSE(scene.comp->render_image(0, QSize(32, 32)).isNull());
}

TEST(AssetLifecycle, TeardownWithRemovedAssetsAndShapesOnTheStack)
{
    // Each variant ends with the document destroyed in a different state of its history.
    for ( int variant = 0; variant < 4; variant++ )
    {
        UsedAssets scene;
        scene.remove(scene.colors[0], scene.assets->colors());
        scene.remove(scene.gradients[2], scene.assets->gradients());
        scene.remove(scene.stops[0], scene.assets->gradient_colors());
        if ( variant >= 1 )
        {
            // Shapes go back onto the stack, still referencing assets.
            for ( int i = 0; i < 40; i++ )
                scene.document->undo();
        }
        if ( variant >= 2 )
        {
            // Brings back 20 shapes, which stops short of repeating the asset removals.
            for ( int i = 0; i < 20; i++ )
                scene.document->redo();
            EXPECT_TRUE(scene.gradients[1]->remove_if_unused(false) == false);
        }
        if ( variant == 3 )
        {
            scene.document->undo_stack().clear();
        }
        // The scene's raw pointers dangle from here on.
        scene.document.reset();
    }
}
