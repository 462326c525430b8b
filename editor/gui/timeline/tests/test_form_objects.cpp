// The object names of the timeline dock's and the keyframe editor's forms.
#include <gtest/gtest.h>

#include "editor/gui/timeline/compound_timeline_widget.hpp"
#include "editor/gui/timeline/keyframe_editor_widget.hpp"
#include "tests/support/form_objects.hpp"

using namespace kelvane::gui;
using kelvane::test_support::expect_form_objects;
using kelvane::test_support::FormObject;

namespace {

// The timeline dock.
const FormObject timeline_form[] = {
    {"action_add_keyframe", "QAction"},
    {"action_remove_all_keyframes", "QAction"},
    {"verticalLayout", "QVBoxLayout"},
    {"tab_bar", "kelvane::gui::CompositionTabBar"},
    {"frame", "QFrame"},
    {"horizontalLayout_4", "QHBoxLayout"},
    {"splitter", "QSplitter"},
    {"properties", "kelvane::gui::TimelineTreeview"},
    {"horizontalWidget", "QWidget"},
    {"horizontalLayout_2", "QHBoxLayout"},
    {"timeline", "kelvane::gui::TimelineWidget"},
    {"scrollbar", "QScrollBar"},
};

// The keyframe editor.
const FormObject keyframe_editor_form[] = {
    {"verticalLayout", "QVBoxLayout"},
    {"bezier_editor", "kelvane::gui::KeyframeTransitionWidget"},
    {"groupBox", "QGroupBox"},
    {"horizontalLayout", "QHBoxLayout"},
    {"label", "QLabel"},
    {"combo_before", "QComboBox"},
    {"label_2", "QLabel"},
    {"combo_after", "QComboBox"},
};

} // namespace

// The dock is built without a document and is not shown, so the objects in the table must exist as
// soon as the constructor is done. Each entry pairs an object name with a class name, which
// includes the namespace for the program's own widgets.
TEST(TimelineForm, ObjectNames)
{
    CompoundTimelineWidget widget;
    // The widget's own name is checked apart from the table, which lists only objects within it.
    // It is the class name with double underscores in place of the colons.
    EXPECT_EQ(widget.objectName(), "kelvane__gui__CompoundTimelineWidget");
    expect_form_objects(widget, timeline_form);
}

// Works like the dock's test, on an editor that has been given no transition to edit.
TEST(KeyframeEditorForm, ObjectNames)
{
    KeyframeEditorWidget widget;
    EXPECT_EQ(widget.objectName(), "kelvane__gui__KeyframeEditorWidget");
    expect_form_objects(widget, keyframe_editor_form);
}
