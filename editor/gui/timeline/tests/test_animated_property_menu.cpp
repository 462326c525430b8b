// The animated property menu over a real document and the real application clipboard.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <gtest/gtest.h>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/timeline/animated_property_menu.hpp"
#include "support/selection_manager_double.hpp"

using namespace kelvane;
using namespace kelvane::gui;

namespace {

class PropertyMenu : public testing::Test
{
protected:
    PropertyMenu() : controller(&document)
    {
        comp = document.assets()->add_comp_no_undo();
        comp->animation->last_frame.set(60);
        controller.comp = comp;
        auto owned_layer = std::make_unique<model::Layer>(&document);
        layer = owned_layer.get();
        comp->shapes.insert(std::move(owned_layer));
        fill = add_fill();
        other_fill = add_fill();
        // The clipboard belongs to the whole application, so a keyframe copied by an earlier test
        // would otherwise still be there to paste.
        QGuiApplication::clipboard()->clear();
        menu.set_controller(&controller);
    }

    // The plain pointer is read before the move, because the unique_ptr is empty afterwards. The
    // layer's shapes own the fill from then on.
    model::Fill* add_fill()
    {
        auto fill = std::make_unique<model::Fill>(&document);
        model::Fill* raw = fill.get();
        layer->shapes.insert(std::move(fill));
        return raw;
    }

    int undo_count() { return document.undo_stack().count(); }

    // The order of these members matters: the controller takes the document's address when it is
    // built, and the menu, declared last, is destroyed before the controller and document it works
    // on.
    model::Document document;
    test::SelectionManagerDouble controller;
    model::Composition* comp = nullptr;
    model::Layer* layer = nullptr;
    model::Fill* fill = nullptr;
    model::Fill* other_fill = nullptr;
    AnimatedPropertyMenu menu;
};

TEST_F(PropertyMenu, ColourKeyframeCopiesAcrossColourProperties)
{
    fill->color.set_keyframe(0, QColor(Qt::red));
    copy_keyframe_to_clipboard(fill->color.traits().type, fill->color.keyframe(0)->value());

    menu.set_property(&other_fill->color);
    EXPECT_TRUE(menu.can_paste());
    EXPECT_TRUE(menu.action_paste()->isEnabled());
    // The paste goes to the current time, 10, and not to time 0 where the copied keyframe stood.
    document.set_current_time(10);
    menu.paste_keyframe();
    ASSERT_EQ(other_fill->color.keyframe_count(), 1);
    EXPECT_EQ(other_fill->color.keyframe(0)->time(), 10);
    EXPECT_EQ(other_fill->color.keyframe(0)->value().value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(undo_count(), 1);

    // Pasting where a keyframe is replaces its value.
    copy_keyframe_to_clipboard(fill->color.traits().type, QColor(Qt::blue));
    menu.paste_keyframe();
    ASSERT_EQ(other_fill->color.keyframe_count(), 1);
    EXPECT_EQ(other_fill->color.keyframe(0)->value().value<QColor>(), QColor(Qt::blue));

    // Not onto a float.
    menu.set_property(&other_fill->opacity);
    EXPECT_FALSE(menu.can_paste());
    EXPECT_FALSE(menu.action_paste()->isEnabled());
    // The count is taken first, so the check below shows that a refused paste leaves no empty undo
    // entry.
    int before = undo_count();
    menu.paste_keyframe();
    EXPECT_EQ(other_fill->opacity.keyframe_count(), 0);
    EXPECT_EQ(undo_count(), before);
}

TEST_F(PropertyMenu, ClipboardRecordBytes)
{
    QByteArray bytes = keyframe_clipboard_data(model::PropertyTraits::Float, 0.5f);
    // Pins the leading bytes of the record. Copying and pasting in one program would still agree
    // with each other if the layout changed, so only a check on the bytes themselves notices it.
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("00000005"));
    copy_keyframe_to_clipboard(model::PropertyTraits::Float, 0.5f);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{keyframe_mime_type});

    // Broken bytes under the right format are refused.
    auto broken = new QMimeData();
    broken->setData(keyframe_mime_type, "\x00");
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(broken);
    menu.set_property(&fill->opacity);
    EXPECT_FALSE(menu.can_paste());
    // Pasting is called although can_paste() said no: the method has to check the data itself and
    // not lean on a disabled action.
    menu.paste_keyframe();
    EXPECT_EQ(fill->opacity.keyframe_count(), 0);
}

TEST_F(PropertyMenu, LoopAddsTheFirstValueAtTheLastFrame)
{
    fill->opacity.set_keyframe(0, 0.25f);
    fill->opacity.set_keyframe(20, 1.f);
    menu.set_property(&fill->opacity);
    // With keyframes at 0 and 20 and the last frame at 60, looping copies the value 0.25 from time
    // 0 to time 60, which makes it the third keyframe, in one undo step.
    menu.loop_keyframes();
    ASSERT_EQ(fill->opacity.keyframe_count(), 3);
    EXPECT_EQ(fill->opacity.keyframe(2)->time(), 60);
    EXPECT_FLOAT_EQ(fill->opacity.keyframe(2)->value().toFloat(), 0.25f);
    EXPECT_EQ(undo_count(), 1);
}

TEST_F(PropertyMenu, EnabledStatesFollowTheKeyframes)
{
    menu.set_property(&fill->opacity);
    EXPECT_TRUE(menu.action_add()->isEnabled());
    EXPECT_FALSE(menu.action_clear()->isEnabled());
    EXPECT_FALSE(menu.action_loop()->isEnabled());
    EXPECT_FALSE(menu.action_remove()->isEnabled());
    EXPECT_FALSE(menu.action_follow_path()->isVisible());
    EXPECT_EQ(menu.title(), "opacity");

    document.set_current_time(5);
    menu.add_keyframe();
    ASSERT_EQ(fill->opacity.keyframe_count(), 1);
    menu.refresh_actions();
    EXPECT_TRUE(menu.action_remove()->isEnabled());
    EXPECT_TRUE(menu.action_clear()->isEnabled());
    // Removing needs a keyframe exactly at the current time: there is one at 5 and none at 6, so
    // the action goes off although the property is still animated.
    document.set_current_time(6);
    menu.refresh_actions();
    EXPECT_FALSE(menu.action_remove()->isEnabled());

    document.set_current_time(5);
    menu.remove_keyframe();
    EXPECT_EQ(fill->opacity.keyframe_count(), 0);
    menu.add_keyframe();
    menu.remove_all_keyframes();
    EXPECT_EQ(fill->opacity.keyframe_count(), 0);
    // Add, remove, add and remove all leave one entry each, and the refreshes leave none.
    EXPECT_EQ(undo_count(), 4);

    menu.set_property(&layer->transform->position);
    EXPECT_TRUE(menu.action_follow_path()->isVisible());
    menu.set_property(&fill->color);
    EXPECT_FALSE(menu.action_follow_path()->isVisible());
}

TEST_F(PropertyMenu, DroppedPropertyIsNotTouched)
{
    model::Fill* doomed = add_fill();
    menu.set_property(&doomed->opacity);
    // remove() hands back the owner and reset() destroys the fill at once, while the menu is still
    // set to its opacity. The menu has to drop the property by itself, and the calls below must
    // then do nothing.
    layer->shapes.remove(layer->shapes.find_index(doomed)).reset();
    EXPECT_EQ(menu.property(), nullptr);
    menu.add_keyframe();
    menu.loop_keyframes();
    EXPECT_FALSE(menu.can_paste());
}

} // namespace
