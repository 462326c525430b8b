// The docks' contents coming alive: console, plugins, logs, palettes, swatches, gradients,
// the style docks, the composition switches, the align dock and the layout menu.
#include <QActionGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QTableView>

#include "editor/app/application.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/styles/styler.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/app/log/log_listener.hpp"
#include "editor/gui/settings/script_console.hpp"
#include "editor/gui/timeline/compound_timeline_widget.hpp"
#include "editor/gui/widgets/better_elide_delegate.hpp"
#include "editor/gui/widgets/composition_tab_bar.hpp"
#include "editor/gui/widgets/scalable_button.hpp"
#include "editor/gui/widgets/style/document_swatch_widget.hpp"
#include "editor/gui/widgets/style/fill_style_widget.hpp"
#include "editor/gui/widgets/style/gradient_list_widget.hpp"
#include "editor/gui/widgets/style/stroke_style_widget.hpp"
#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

// The button mirrors its default action's icon, text, enabled and checked state, and clicking it
// triggers the action. It is owned by `parent`; the action is not owned by the button. The layout
// may scale it up to 64 by 64.
ScalableButton* action_button(QAction* action, QWidget* parent)
{
    auto button = new ScalableButton(parent);
    button->setDefaultAction(action);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    button->resize(16, 16);
    button->setMaximumSize(64, 64);
    return button;
}

void KelvaneWindow::Private::init_docks()
{
    // Connected before init_plugins(), so that whatever the console reports from then on reaches
    // the user as a warning.
    QObject::connect(console, &ScriptConsole::error, parent,
                     [this](const QString& title, const QString& message) {
                         show_warning(title, message, app::log::Error);
                     });
    // The cast makes the variant hold a plain QObject pointer instead of the window's own pointer
    // type.
    console->set_global("window", QVariant::fromValue(static_cast<QObject*>(parent)));

    init_plugins();

    // Logs
    if ( auto app = KelvaneApp::instance(); app && app->log_store() )
        log_model.populate(app->log_store()->lines());
    // The lines logged before the window came up are loaded first; without an application or a log
    // store the view starts without them. The model must be set before the resize modes below,
    // since a header has no sections to configure until then.
    view_logs->setModel(&log_model);
    view_logs->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view_logs->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    view_logs->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // The view does not take ownership of a delegate, so it is made the delegate's parent.
    view_logs->setItemDelegateForColumn(2, new style::BetterElideDelegate(view_logs));

    // Palettes: one model for the fill, stroke and swatch widgets.
    if ( auto app = app::ApplicationCore::instance() )
    {
        palette_model.setSearchPaths(app->data_paths_unchecked("palettes"));
        palette_model.setSavePath(app->writable_data_path("palettes"));
    }
    // Loaded only after the search paths are set, as they tell the model where to look.
    palette_model.load();
    fill_style_widget->set_palette_model(&palette_model);
    stroke_style_widget->set_palette_model(&palette_model);
    document_swatch_widget->set_palette_model(&palette_model);

    // Swatches
    QObject::connect(
        document_swatch_widget, &DocumentSwatchWidget::needs_new_color, document_swatch_widget,
        [this] { document_swatch_widget->add_new_color(fill_style_widget->current_color()); });
    // This signal and the next end in the same call; the flag alone tells set_color_def() whether
    // the current or the secondary color is meant.
    QObject::connect(document_swatch_widget, &DocumentSwatchWidget::current_color_def,
                     document_swatch_widget,
                     [this](model::BrushStyle* style) { set_color_def(style, false); });
    QObject::connect(document_swatch_widget, &DocumentSwatchWidget::secondary_color_def,
                     document_swatch_widget,
                     [this](model::BrushStyle* style) { set_color_def(style, true); });

    // Gradients
    widget_gradients->set_window(parent);
    QObject::connect(widget_gradients, &GradientListWidget::selected, parent,
                     [this](model::Gradient* gradient, bool secondary) {
                         set_brush_reference(gradient, secondary);
                     });

    // Style docks
    QObject::connect(fill_style_widget, &FillStyleWidget::current_color_changed, parent,
                     [this] { style_change_event(); });
    QObject::connect(fill_style_widget, &FillStyleWidget::secondary_color_changed, parent,
                     [this] { style_change_event(); });
    // Like the two connections above, this drops the signal's arguments, so style_change_event()
    // has to get the new style by itself.
    QObject::connect(stroke_style_widget, &StrokeStyleWidget::pen_style_changed, parent,
                     [this] { style_change_event(); });

    // Compositions
    QObject::connect(tab_bar, &CompositionTabBar::switch_composition, parent,
                     &KelvaneWindow::switch_composition);
    // The tab bar and the timeline can both ask for a switch. Private::switch_composition() blocks
    // the tab bar's signals while moving its tab, so a request from the timeline does not come
    // back as a second one from the tab bar.
    QObject::connect(timeline_widget, &CompoundTimelineWidget::switch_composition, parent,
                     &KelvaneWindow::switch_composition);

    init_align_dock();
    init_layout_menu();
    // Applied last, once the docks it arranges have their contents.
    apply_stored_layout();
}

void KelvaneWindow::Private::init_align_dock()
{
    for ( QAction* action :
          {separator_align_relative_to, separator_align_horizontal, separator_align_vertical} )
        action->setSeparator(true);

    // Exclusive, so checking one reference unchecks the previous one, whether it is chosen from
    // the combo box or through the action itself.
    auto reference = new QActionGroup(parent);
    reference->setExclusive(true);
    for ( QAction* action :
          {action_align_to_canvas, action_align_to_selection, action_align_to_canvas_group} )
        reference->addAction(action);

    auto combo = new QComboBox(dockWidgetContents_12);
    combo->setObjectName("combo_align_to");
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Row 0, spanning all three button columns.
    dock_align_grid->addWidget(combo, 0, 0, 1, 3);
    for ( QAction* action :
          {action_align_to_selection, action_align_to_canvas, action_align_to_canvas_group} )
        action_combo(combo, action);
    // Connected after the items are added: the first item added to an empty combo box becomes
    // current and emits this signal, which would check action_align_to_selection during setup.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo](int index) {
        // Relies on each item's data being its action. An index of -1 gives invalid data and so a
        // null pointer, which is skipped.
        if ( auto action = combo->itemData(index).value<QAction*>() )
            action->setChecked(true);
    });

    // Laid out as on screen; a null entry leaves its cell empty, so the outer actions stay under
    // the left and right columns.
    QAction* const buttons[4][3] = {
        {action_align_hor_left, action_align_hor_center, action_align_hor_right},
        {action_align_hor_left_out, nullptr, action_align_hor_right_out},
        {action_align_vert_top, action_align_vert_center, action_align_vert_bottom},
        {action_align_vert_top_out, nullptr, action_align_vert_bottom_out},
    };
    // Grid rows are shifted by one because the combo box has row 0: action_align_vert_bottom, at
    // [2][2], goes to row 3, column 2.
    for ( int row = 0; row < 4; row++ )
        for ( int column = 0; column < 3; column++ )
            if ( QAction* action = buttons[row][column] )
                dock_align_grid->addWidget(action_button(action, dockWidgetContents_12), row + 1,
                                           column);

    // Row 5 lies below the last buttons, in row 4. The expanding spacer takes up spare height
    // there, which keeps the buttons together at the top; the layout owns it.
    dock_align_grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 5,
                             0);
    dock_align->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

} // namespace kelvane::gui
