/*
 * Checks three proxies over the fixture's source tree: one narrowed to a single composition, one
 * listing assets and one picking nodes by type. A test sets the source model first, then maps
 * source indices through the proxy and compares rows, flags and data. Document edits made
 * afterwards have to show up in the proxy with no further call to it.
 */
#include <QMimeData>
#include <QSignalSpy>

#include "model_fixture.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/shape.hpp"
#include "editor/gui/item_models/asset_proxy_model.hpp"
#include "editor/gui/item_models/comp_filter_model.hpp"
#include "editor/gui/item_models/node_type_proxy_model.hpp"

using namespace kelvane;
using namespace kelvane::gui::item_models;
using namespace kelvane::gui::item_models::test;

namespace {

using Tester = QAbstractItemModelTester;
// With Fatal, an inconsistency found by the model tester ends the whole run through qFatal instead
// of failing one expectation.
constexpr auto fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

} // namespace

// Adds a second composition holding one layer, so a filter on one composition has another to leave
// out.
class ProxyModelTest : public ModelFixture
{
protected:
    ProxyModelTest()
    {
        second = document.assets()->add_comp_no_undo();
        add_named<model::Layer>(second->shapes, "S");
    }

    // Borrowed: the document's composition list owns it until a test takes it out of that list.
    model::Composition* second = nullptr;
};

TEST_F(ProxyModelTest, CompFilterShowsOneCompositionAtRowZero)
{
    CompFilterModel filter;
    QSignalSpy changed(&filter, &CompFilterModel::composition_changed);
    // Without a source model the call is ignored: no signal is sent and the composition stays
    // null.
    filter.set_composition(comp);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(filter.composition(), nullptr);

    filter.setSourceModel(&model);
    Tester watch(&filter, fatal);
    filter.set_composition(comp);
    ASSERT_EQ(changed.count(), 1);
    // The id is the address of the DocumentNode base, so the cast has to come before the
    // conversion to an integer.
    EXPECT_EQ(filter.get_root_id(), quintptr(static_cast<model::DocumentNode*>(comp)));
    // The composition sits at source row 1 but at proxy row 0, so a filter that merely passed rows
    // through would fail here.
    ASSERT_EQ(model.node_index(comp).row(), 1);
    ASSERT_EQ(filter.rowCount(), 1);
    QModelIndex top = filter.index(0, 0);
    EXPECT_EQ(top.row(), 0);
    EXPECT_EQ(filter.mapToSource(top), model.node_index(comp));
    EXPECT_EQ(filter.mapToSource(filter.index(0, 1)), model.node_index(comp).siblingAtColumn(1));
    EXPECT_FALSE(filter.parent(top).isValid());
    QStringList names;
    // Column 1 carries the names.
    for ( int row = 0; row < filter.rowCount(top); row++ )
        names << filter.index(row, 1, top).data().toString();
    EXPECT_EQ(names, (QStringList{"Z", "Y", "X"}));
    QModelIndex layer = model.node_index(x);
    // Only the composition's own row is renumbered; rows below it match the source.
    EXPECT_EQ(filter.mapFromSource(layer).row(), layer.row());
    EXPECT_EQ(filter.parent(filter.mapFromSource(layer)), filter.index(0, 0));

    // The tree keeps following the document through the proxy.
    add_named<model::Layer>(comp->shapes, "W");
    // Indices are fetched afresh because the insertion shifts rows: three layers become four and
    // the new one takes row 0.
    EXPECT_EQ(filter.rowCount(filter.index(0, 0)), 4);
    EXPECT_EQ(filter.index(0, 1, filter.index(0, 0)).data().toString(), "W");

    filter.set_composition(nullptr);
    // Clearing counts as a change too, so this is the second signal after the one for comp.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last()[0].value<model::Composition*>(), nullptr);
    EXPECT_EQ(filter.rowCount(), 0);
}

TEST_F(ProxyModelTest, CompFilterEmptiesWhenItsCompositionGoes)
{
    CompFilterModel filter;
    filter.setSourceModel(&model);
    filter.set_composition(second);
    ASSERT_EQ(filter.rowCount(), 1);
    auto list = document.assets()->compositions();
    // Holding the removed composition keeps it alive during the checks, so the filter has to react
    // to the removal from the list and not to the destruction.
    std::unique_ptr<model::Composition> removed =
        list->values.remove(list->values.find_index(second));
    EXPECT_EQ(filter.rowCount(), 0);
    EXPECT_FALSE(filter.index(0, 0).isValid());
    // The filter does not fall back to the composition that is left.
    EXPECT_FALSE(filter.mapFromSource(model.node_index(comp)).isValid());
}

TEST_F(ProxyModelTest, AssetViewListsCompositionsAsDraggableLeaves)
{
    model::Gradient* gradient = document.assets()->add_gradient();
    ASSERT_TRUE(gradient);
    AssetProxyModel assets;
    assets.setSourceModel(&model);
    Tester watch(&assets, fatal);

    EXPECT_EQ(assets.columnCount(), 4);
    // Column 3 is headed "#" and holds the number of users of the asset, as compared further down.
    EXPECT_EQ(assets.headerData(3, Qt::Horizontal).toString(), "#");
    EXPECT_EQ(assets.headerData(0, Qt::Horizontal).toString(), "Name");

    QModelIndex comp_row = assets.mapFromSource(model.node_index(comp));
    EXPECT_EQ(comp_row.column(), 0);
    // The composition has layers in the source tree, yet here it is a leaf; ItemNeverHasChildren
    // below has to agree with this.
    EXPECT_EQ(assets.rowCount(comp_row), 0);
    Qt::ItemFlags flags = assets.flags(comp_row);
    EXPECT_TRUE(flags & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(flags & Qt::ItemNeverHasChildren);
    EXPECT_FALSE(flags & Qt::ItemIsDropEnabled);
    EXPECT_EQ(comp_row.data().toString(), comp->object_name());
    EXPECT_EQ(comp_row.siblingAtColumn(3).data().toInt(), int(comp->users().size()));

    // mimeData returns a new object that the caller owns, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(assets.mimeData({comp_row}));
    ASSERT_TRUE(data);
    QByteArray body = data->data(QString::fromLatin1(node_uuid_mime_type));
    // One dragged row gives 16 bytes, the size of one binary UUID, and the same bytes are offered
    // under both MIME types.
    EXPECT_EQ(body.size(), 16);
    EXPECT_EQ(data->data(QString::fromLatin1(asset_uuid_mime_type)), body);

    QModelIndex gradient_row = assets.mapFromSource(model.node_index(gradient));
    // Being listed as an asset is not enough to be draggable: the gradient row is not.
    EXPECT_FALSE(assets.flags(gradient_row) & Qt::ItemIsDragEnabled);
}

TEST_F(ProxyModelTest, NodeTypeFilterKeepsContainersAndPicksAllowedShapes)
{
    auto group = add_named<model::Group>(z->shapes, "G");
    auto rect = add_named<model::Rect>(group->shapes, "R");
    auto fill = add_named<model::Fill>(group->shapes, "F");

    NodeTypeProxyModel picker;
    picker.setSourceModel(&model);
    Tester watch(&picker, fatal);
    picker.allow_type(&model::Shape::staticMetaObject);

    // Gives the picker's index for a node, which is invalid when the node is filtered out.
    auto shown = [&](model::DocumentNode* node) {
        return picker.mapFromSource(model.node_index(node));
    };
    // Layers are groups, so they stay as containers.
    ASSERT_TRUE(shown(group).isValid());
    EXPECT_FALSE(picker.flags(shown(group)) & Qt::ItemIsSelectable);
    ASSERT_TRUE(shown(rect).isValid());
    Qt::ItemFlags rect_flags = picker.flags(shown(rect));
    EXPECT_TRUE(rect_flags & Qt::ItemIsSelectable);
    // Masking with all three flags at once passes only if none of them is set.
    EXPECT_FALSE(rect_flags & (Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled));
    EXPECT_FALSE(shown(fill).isValid());
    // The group has two children in the source; the fill is dropped, which leaves the rectangle.
    EXPECT_EQ(picker.rowCount(shown(group)), 1);
}
