/*
 * Tests the graph of which composition shows which, and the removal of compositions that nothing
 * shows. Most tests link compositions through ShowComposition, a shape that paints nothing and
 * accepts any reference, so that cycles can be built too. Since layers are added to compositions
 * already registered, the graph is given those compositions again before it is queried. The last
 * test repeats the main checks with a PreCompLayer inside a group.
 */
#include <gtest/gtest.h>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/group.hpp"

using namespace kelvane::model;

namespace kelvane::test {

/// A layer that shows another composition, as the graph sees one.
class ShowComposition : public model::ShapeElement
{
    Q_OBJECT
    KELVANE_PROPERTY_REFERENCE(kelvane::model::Composition, composition, {},
                               &ShowComposition::accept)

public:
    using ShapeElement::ShapeElement;
    // Accepts every node, so a composition may show itself or one that already shows it; the cycle
    // test depends on this.
    bool accept(model::DocumentNode*) const { return true; }
    QIcon tree_icon() const override { return {}; }
    int docnode_child_count() const override { return 0; }
    DocumentNode* docnode_child(int) const override { return nullptr; }
    int docnode_child_index(DocumentNode*) const override { return -1; }
    QRectF local_bounding_rect(FrameTime) const override { return {}; }
    void add_shapes(FrameTime, math::bezier::MultiBezier&, const QTransform&) const override {}

protected:
    QPainterPath to_painter_path_impl(FrameTime) const override { return {}; }
};

} // namespace kelvane::test

using kelvane::test::ShowComposition;

namespace {

// Appends a layer showing the given composition and returns it. The document comes from shown,
// which therefore must not be null. The list owns the layer, so the returned pointer lasts only as
// long as the layer does.
ShowComposition* show(ObjectListProperty<ShapeElement>& list, Composition* shown)
{
    auto layer = std::make_unique<ShowComposition>(shown->document());
    layer->composition.set(shown);
    return static_cast<ShowComposition*>(list.insert(std::move(layer)));
}

} // namespace

TEST(CompGraph, AncestorsAndPossibleDescendants)
{
    Document document;
    Assets* assets = document.assets();
    Composition* p = assets->add_comp_no_undo();
    Composition* q = assets->add_comp_no_undo();
    Composition* r = assets->add_comp_no_undo();
    CompGraph& graph = assets->comp_graph();

    // P shows Q three groups deep; Q shows R twice.
    Group* outer = static_cast<Group*>(p->shapes.insert(std::make_unique<Group>(&document)));
    Group* middle = static_cast<Group*>(outer->shapes.insert(std::make_unique<Group>(&document)));
    Group* inner = static_cast<Group*>(middle->shapes.insert(std::make_unique<Group>(&document)));
    ShowComposition* p_to_q = show(inner->shapes, q);
    ShowComposition* q_to_r = show(q->shapes, r);
    // A second layer for the same pair: children must still list r once, and removing one
    // connection must leave the other.
    show(q->shapes, r);

    // The lists registered the compositions while they were empty: collect the layers now.
    for ( Composition* comp : {p, q, r} )
    {
        graph.remove_composition(comp);
        graph.add_composition(comp);
    }

    EXPECT_TRUE(graph.is_ancestor_of(p, r));
    EXPECT_FALSE(graph.is_ancestor_of(r, p));
    // A composition counts as its own ancestor, though no layer makes q show itself.
    EXPECT_TRUE(graph.is_ancestor_of(q, q));
    EXPECT_EQ(graph.children(q), std::vector<Composition*>{r});
    EXPECT_EQ(graph.children(p), std::vector<Composition*>{q});
    // Whatever already reaches the given composition is left out, and so is the composition
    // itself. Both p and q lead to r, so nothing remains.
    EXPECT_TRUE(graph.possible_descendants(r, &document).empty());
    EXPECT_EQ(graph.possible_descendants(p, &document), (std::vector<Composition*>{q, r}));
    // p is left out because it shows q, while r stays a candidate although q shows it already.
    EXPECT_EQ(graph.possible_descendants(q, &document), std::vector<Composition*>{r});

    // What a layer shows is read when asked.
    p_to_q->composition.set(nullptr);
    EXPECT_FALSE(graph.is_ancestor_of(p, r));
    // The link is restored without telling the graph; the final check needs the whole path p -> q
    // -> r again.
    p_to_q->composition.set(q);

    // One of the two layers from q to r goes, and the other still links them.
    graph.remove_connection(q, q_to_r);
    EXPECT_TRUE(graph.is_ancestor_of(q, r));
    // This layer sits in p, not in q, so q has no such connection to lose. Like the null
    // composition below, it must leave the children of q as they are.
    graph.remove_connection(q, p_to_q);
    Composition* stray = nullptr;
    graph.add_connection(stray, q_to_r);
    EXPECT_EQ(graph.children(q).size(), 1u);

    // Leaving the list forgets the composition.
    auto taken =
        assets->compositions()->values.remove(assets->compositions()->values.find_index(q));
    EXPECT_FALSE(graph.is_ancestor_of(p, r));
    // While out of the list, q is kept alive by taken. It returns with its shapes already inside,
    // so its layers are found without a separate add_composition.
    assets->compositions()->values.insert(std::move(taken), 1);
    EXPECT_TRUE(graph.is_ancestor_of(p, r));
}

// A search that did not notice where it had been would run forever here instead of failing an
// expectation.
TEST(CompGraph, CyclesFromAFileStillEnd)
{
    Document document;
    Assets* assets = document.assets();
    Composition* a = assets->add_comp_no_undo();
    Composition* b = assets->add_comp_no_undo();
    Composition* c = assets->add_comp_no_undo();
    show(a->shapes, b);
    show(b->shapes, a);
    show(c->shapes, c);
    CompGraph& graph = assets->comp_graph();
    for ( Composition* comp : {a, b, c} )
    {
        graph.remove_composition(comp);
        graph.add_composition(comp);
    }
    EXPECT_TRUE(graph.is_ancestor_of(a, b));
    EXPECT_TRUE(graph.is_ancestor_of(b, a));
    // The hardest case for ending: the search from a goes round a -> b -> a and must give up
    // without having met c.
    EXPECT_FALSE(graph.is_ancestor_of(a, c));
    EXPECT_EQ(graph.possible_descendants(c, &document), (std::vector<Composition*>{a, b}));
    // b shows a, so offering it would close a loop; c reaches only itself and is allowed.
    EXPECT_EQ(graph.possible_descendants(a, &document), std::vector<Composition*>{c});
}

TEST(Composition, RemovesItselfOnlyWhenAskedAndUnused)
{
    Document document;
    Assets* assets = document.assets();
    Composition* main = assets->add_comp_no_undo();
    Composition* shown = assets->add_comp_no_undo();
    Composition* spare = assets->add_comp_no_undo();
    ShowComposition* layer = show(main->shapes, shown);

    // Nothing shows spare, but the argument false keeps it. The next line is the reverse case:
    // removal is asked for, but a layer still shows the composition. Neither refusal may leave an
    // undo step.
    EXPECT_FALSE(spare->remove_if_unused(false));
    EXPECT_FALSE(shown->remove_if_unused(true));
    EXPECT_EQ(document.undo_stack().count(), 0);

    ASSERT_TRUE(spare->remove_if_unused(true));
    EXPECT_EQ(document.undo_stack().count(), 1);
    EXPECT_EQ(assets->compositions()->values.find_index(spare), -1);
    document.undo();
    // Undo puts the same object back at its old index: main is 0, shown is 1, spare is 2.
    EXPECT_EQ(assets->compositions()->values.find_index(spare), 2);

    layer->composition.set(nullptr);
    // Clearing the reference is enough; the layer itself stays in main. Of three compositions,
    // main and spare remain.
    EXPECT_TRUE(shown->remove_if_unused(true));
    EXPECT_EQ(assets->compositions()->values.size(), 2);
}

TEST(CompGraph, FindsRealPreCompositionLayers)
{
    Document document;
    Assets* assets = document.assets();
    Composition* outer = assets->add_comp_no_undo();
    Composition* inner = assets->add_comp_no_undo();
    auto layer = std::make_unique<PreCompLayer>(&document);
    ASSERT_TRUE(layer->composition.set(inner));
    Group* group = static_cast<Group*>(outer->shapes.insert(std::make_unique<Group>(&document)));
    group->shapes.insert(std::move(layer));

    CompGraph& graph = assets->comp_graph();
    // Only outer is registered again, as inner holds no layers to collect.
    graph.remove_composition(outer);
    graph.add_composition(outer);
    EXPECT_TRUE(CompGraph::is_precomp_layer(group->shapes[0]));
    EXPECT_EQ(graph.children(outer), std::vector<Composition*>{inner});
    EXPECT_TRUE(graph.is_ancestor_of(outer, inner));
    EXPECT_TRUE(graph.possible_descendants(inner, &document).empty());
    EXPECT_FALSE(inner->remove_if_unused(true));
}

#include "test_comp_graph.moc"
