/*
 * Tests the dialogs that change a composition's size and its timing. The size dialog runs modally
 * and is filled in by a scripted handler, while the timing dialog is constructed, edited and
 * confirmed through its own buttons. Both cases follow the same path: edit linked fields, confirm,
 * check the composition and its layers, then undo and check that the old state is back. The undo
 * count matters throughout, because one confirmed change has to be one step however many
 * properties it touches.
 */
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "document_fixture.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/dialogs/resize_dialog.hpp"
#include "editor/gui/dialogs/timing_dialog.hpp"
#include "modal_script.hpp"

using namespace kelvane;
using kelvane::gui::ResizeDialog;
using kelvane::gui::TimingDialog;
using kelvane::gui::test::ModalScript;

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing widget
// is therefore reported by name first, and the caller then dereferences null.
template <class T>
T* child(QWidget* dialog, const char* name)
{
    T* found = dialog->findChild<T*>(name);
    EXPECT_TRUE(found) << name;
    return found;
}

// The composition is 1920 by 1080 and has 180 frames at 60 fps, which is 3 seconds. The expected
// numbers in the tests below derive from these values.
struct CompositionTest : ::testing::Test
{
    model::Composition* comp() { return document->assets()->compositions()->values[0]; }

    // Ownership goes to the list, and the returned pointer stays usable as long as the layer
    // exists. Passing another layer's list gives a nested layer.
    model::Layer* add_layer(model::ShapeListProperty& list, float last_frame, bool locked = false)
    {
        auto layer = std::make_unique<model::Layer>(document.get());
        layer->animation->last_frame.set(last_frame);
        layer->locked.set(locked);
        return static_cast<model::Layer*>(list.insert(std::move(layer)));
    }

    std::unique_ptr<model::Document> document =
        gui::test::make_document("Comp", 1920, 1080, 60, 0, 180);
};

using ResizeDialogTest = CompositionTest;

TEST_F(ResizeDialogTest, LockedRatioFollowsTheOpeningSize)
{
    ResizeDialog dialog;
    ModalScript script;
    script.on<ResizeDialog>([](ResizeDialog* shown) {
        auto* width = child<QSpinBox>(shown, "spin_width");
        auto* height = child<QSpinBox>(shown, "spin_height");
        auto* lock = child<QPushButton>(shown, "check_aspect");
        EXPECT_TRUE(lock->isChecked());
        // The height is the width times 1080 / 1920: 960 gives exactly 540, and 1001 gives 563.06,
        // rounded to 563.
        width->setValue(960);
        EXPECT_EQ(height->value(), 540);
        width->setValue(1001);
        EXPECT_EQ(height->value(), 563);
        lock->click();
        width->setValue(100);
        height->setValue(100);
        EXPECT_EQ(width->value(), 100);
        // Locking again adjusts the height at once, from the ratio the dialog opened with and not
        // from the square entered meanwhile: 100 * 0.5625 = 56.25, shown as 56. Had it taken the
        // current values, the height would stay 100.
        lock->click();
        EXPECT_EQ(height->value(), 56);
        // Rejecting after all these edits must leave both the composition and the undo stack
        // untouched.
        shown->reject();
    });
    dialog.resize_composition(comp());
    EXPECT_TRUE(script.done());
    EXPECT_EQ(comp()->size(), QSize(1920, 1080));
    EXPECT_EQ(document->undo_stack().count(), 0);
}

TEST_F(ResizeDialogTest, ScaleLayersMovesShapesIntoOneLayerInOneStep)
{
    // Set directly on the properties, without an undo step, so the count of 1 checked later
    // belongs to the resize alone.
    comp()->width.set(100);
    comp()->height.set(100);
    auto* first = comp()->shapes.insert(std::make_unique<model::Rect>(document.get()));
    auto* second = comp()->shapes.insert(std::make_unique<model::Rect>(document.get()));

    struct Case
    {
        bool keep_ratio;
        QVector2D scale;
    };
    // Going from 100 by 100 to 200 by 400 gives factors of 2 and 4. With the ratio kept, the
    // smaller one is used on both axes so the artwork still fits; otherwise each axis gets its
    // own.
    for ( const auto& c : std::vector<Case>{{true, {2, 2}}, {false, {2, 4}}} )
    {
        ResizeDialog dialog;
        ModalScript script;
        script.on<ResizeDialog>([&](ResizeDialog* shown) {
            // The ratio lock starts out on and has to be released first, or entering the height
            // would change the width again.
            child<QPushButton>(shown, "check_aspect")->click();
            child<QSpinBox>(shown, "spin_width")->setValue(200);
            child<QSpinBox>(shown, "spin_height")->setValue(400);
            child<QCheckBox>(shown, "check_layer_ratio")->setChecked(c.keep_ratio);
            shown->accept();
        });
        dialog.resize_composition(comp());
        ASSERT_TRUE(script.done());
        EXPECT_EQ(comp()->size(), QSize(200, 400));
        ASSERT_EQ(comp()->shapes.size(), 1);
        auto* layer = qobject_cast<model::Layer*>(comp()->shapes[0]);
        ASSERT_TRUE(layer);
        EXPECT_TRUE(layer->name.get().startsWith("Resize"));
        EXPECT_EQ(layer->transform->scale.get(), c.scale);
        ASSERT_EQ(layer->shapes.size(), 2);
        // The same objects must turn up inside the new layer, in the same order: they are moved,
        // not copied, so pointers held elsewhere stay valid.
        EXPECT_EQ(layer->shapes[0], first);
        EXPECT_EQ(layer->shapes[1], second);
        // The wrapping layer has to last as long as the composition, otherwise the artwork would
        // disappear before the end.
        EXPECT_EQ(layer->animation->last_frame.get(), 180.f);
        EXPECT_EQ(document->undo_stack().count(), 1);
        EXPECT_EQ(document->undo_stack().text(0), "Resize Document");

        document->undo_stack().undo();
        EXPECT_EQ(comp()->size(), QSize(100, 100));
        ASSERT_EQ(comp()->shapes.size(), 2);
        EXPECT_EQ(comp()->shapes[0], first);
        EXPECT_EQ(comp()->shapes[1], second);
        // Drops the undone command, so the next case starts from an empty stack and can expect a
        // count of 1 again.
        document->undo_stack().clear();
    }
}

TEST_F(ResizeDialogTest, SizeOnlyAndRefusedZeroSize)
{
    comp()->shapes.insert(std::make_unique<model::Rect>(document.get()));
    ResizeDialog dialog;
    ModalScript script;
    script.on<ResizeDialog>([](ResizeDialog* shown) {
        // Without layer scaling no wrapping layer is made, and the rectangle stays directly in the
        // composition. The ratio lock is still on, so the height follows to 540.
        child<QCheckBox>(shown, "check_scale_layers")->setChecked(false);
        child<QSpinBox>(shown, "spin_width")->setValue(960);
        shown->accept();
    });
    dialog.resize_composition(comp());
    EXPECT_EQ(comp()->size(), QSize(960, 540));
    EXPECT_EQ(document->undo_stack().count(), 1);
    EXPECT_EQ(qobject_cast<model::Rect*>(comp()->shapes[0]) != nullptr, true);

    // A width of 0 is refused by the composition; the artwork keeps that side's scale.
    ResizeDialog zero;
    script.on<ResizeDialog>([](ResizeDialog* shown) {
        child<QPushButton>(shown, "check_aspect")->click();
        child<QSpinBox>(shown, "spin_width")->setValue(0);
        // The composition is 960 by 540 at this point. The height doubles, which gives a vertical
        // scale of 1080 / 540 = 2, while the width stays at 960 and its scale at 1 instead of
        // collapsing to 0.
        child<QSpinBox>(shown, "spin_height")->setValue(1080);
        child<QCheckBox>(shown, "check_layer_ratio")->setChecked(false);
        shown->accept();
    });
    zero.resize_composition(comp());
    EXPECT_EQ(comp()->size(), QSize(960, 1080));
    auto* layer = qobject_cast<model::Layer*>(comp()->shapes[0]);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->transform->scale.get(), QVector2D(1, 2));
}

using TimingDialogTest = CompositionTest;

// Clicks the real button, so the dialog's handling of its button box is tested as well. The button
// must exist in the box, since button() gives null for one that does not.
void press(TimingDialog& dialog, QDialogButtonBox::StandardButton which)
{
    child<QDialogButtonBox>(&dialog, "button_box")->button(which)->click();
}

TEST_F(TimingDialogTest, LinkedFields)
{
    TimingDialog dialog(comp());
    auto* fps = child<QDoubleSpinBox>(&dialog, "spin_fps");
    auto* seconds = child<QDoubleSpinBox>(&dialog, "spin_seconds");
    auto* frames = child<QSpinBox>(&dialog, "spin_frames");
    EXPECT_EQ(fps->value(), 60);
    EXPECT_EQ(seconds->value(), 3);
    EXPECT_EQ(frames->value(), 180);

    // Seconds and frames are tied by the frame rate: 2.5 * 60 = 150. The other way round, 149 / 60
    // = 2.4833 is shown with two decimals as 2.48.
    seconds->setValue(2.5);
    EXPECT_EQ(frames->value(), 150);
    frames->setValue(149);
    EXPECT_EQ(seconds->value(), 2.48);
    frames->setValue(180);
    // A new rate keeps the number of frames and recomputes the seconds: 180 / 30 = 6.
    fps->setValue(30);
    EXPECT_EQ(seconds->value(), 6);
    EXPECT_EQ(frames->value(), 180);

    // Cancel and untouched OK change nothing.
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(document->undo_stack().count(), 0);
    TimingDialog untouched(comp());
    press(untouched, QDialogButtonBox::Ok);
    EXPECT_EQ(document->undo_stack().count(), 0);
}

// Trimming is what the dialog does when no layer option is chosen. It shortens layers that run
// past the new end and leaves shorter ones alone.
TEST_F(TimingDialogTest, TrimKeepsLockedLayersAndUndoesInOneStep)
{
    model::Layer* long_layer = add_layer(comp()->shapes, 120);
    model::Layer* short_layer = add_layer(comp()->shapes, 60);
    model::Layer* locked = add_layer(comp()->shapes, 150, true);
    // Not locked itself, but its parent is, so a trim that walked into locked layers would cut it
    // from 170 to 90.
    model::Layer* inside_locked = add_layer(locked->shapes, 170);

    TimingDialog dialog(comp());
    child<QSpinBox>(&dialog, "spin_frames")->setValue(90);
    child<QDoubleSpinBox>(&dialog, "spin_fps")->setValue(30);
    press(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(comp()->animation->last_frame.get(), 90.f);
    EXPECT_EQ(comp()->fps.get(), 30.f);
    EXPECT_EQ(long_layer->animation->last_frame.get(), 90.f);
    EXPECT_EQ(short_layer->animation->last_frame.get(), 60.f);
    EXPECT_EQ(locked->animation->last_frame.get(), 150.f);
    EXPECT_EQ(inside_locked->animation->last_frame.get(), 170.f);
    // The rate, the composition's end and the trimmed layer are all covered by a single step.
    ASSERT_EQ(document->undo_stack().count(), 1);
    EXPECT_EQ(document->undo_stack().text(0), "Change Animation Properties");

    document->undo_stack().undo();
    EXPECT_EQ(comp()->animation->last_frame.get(), 180.f);
    EXPECT_EQ(comp()->fps.get(), 60.f);
    EXPECT_EQ(long_layer->animation->last_frame.get(), 120.f);
}

TEST_F(TimingDialogTest, KeepAndScale)
{
    model::Layer* layer = add_layer(comp()->shapes, 120);
    {
        TimingDialog keep(comp());
        // Keeping means that the layer may run past the composition: it still ends at 120 while
        // the composition ends at 90.
        child<QRadioButton>(&keep, "check_layer_keep")->setChecked(true);
        child<QSpinBox>(&keep, "spin_frames")->setValue(90);
        press(keep, QDialogButtonBox::Ok);
        EXPECT_EQ(comp()->animation->last_frame.get(), 90.f);
        EXPECT_EQ(layer->animation->last_frame.get(), 120.f);
        // Returns the composition to 180 frames before the next dialog is built, so that its
        // stretch starts from the original length.
        document->undo_stack().undo();
    }

    TimingDialog scale(comp());
    child<QRadioButton>(&scale, "check_layer_scale")->setChecked(true);
    // The factor is 90 / 180 = 0.5, which moves the layer's end from 120 to 60.
    child<QSpinBox>(&scale, "spin_frames")->setValue(90);
    press(scale, QDialogButtonBox::Apply);
    // Apply makes the change but does not accept the dialog, so the result is still 0 and the same
    // dialog can be used again.
    EXPECT_TRUE(scale.result() == 0);
    EXPECT_EQ(comp()->animation->last_frame.get(), 90.f);
    EXPECT_EQ(layer->animation->last_frame.get(), 60.f);
    // Apply again with the same values: a stretch by 1.
    press(scale, QDialogButtonBox::Ok);
    EXPECT_EQ(comp()->animation->last_frame.get(), 90.f);
    EXPECT_EQ(scale.result(), QDialog::Accepted);
    // The second undo does no harm if confirming the same values added no step, since undo() on a
    // stack already at its bottom does nothing.
    document->undo_stack().undo();
    document->undo_stack().undo();
    EXPECT_EQ(comp()->animation->last_frame.get(), 180.f);
    EXPECT_EQ(layer->animation->last_frame.get(), 120.f);

    // With a later start the typed duration is kept exactly.
    comp()->animation->first_frame.set(10);
    // The length is now 180 - 10 = 170 frames, so typing 85 halves it. The check compares the
    // distance between the two ends, not the end alone, because the start is no longer 0; the
    // float comparison allows for rounding.
    TimingDialog shifted(comp());
    child<QRadioButton>(&shifted, "check_layer_scale")->setChecked(true);
    child<QSpinBox>(&shifted, "spin_frames")->setValue(85);
    press(shifted, QDialogButtonBox::Ok);
    EXPECT_FLOAT_EQ(comp()->animation->last_frame.get() - comp()->animation->first_frame.get(),
                    85.f);
}

} // namespace
