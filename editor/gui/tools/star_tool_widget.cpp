/*
 * Adds a box for type, spoke ratio and corner count to the shared shape panel, all through the
 * hooks of its private part. The base constructor calls these hooks to build and fill the
 * controls, and a show fills them again. Edits by the user go to the settings through
 * save_settings, while the getters read the controls themselves.
 */
#include "star_tool_widget.hpp"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "editor/app/settings/settings.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/gui/widgets/enum_combo.hpp"
#include "shape_tool_widget_p.hpp"

namespace kelvane::gui {

namespace {

const QString settings_group = QStringLiteral("tools");

} // namespace

class StarToolWidget::Private : public ShapeToolWidget::Private
{
public:
    void on_setup_ui(ShapeToolWidget* parent, QVBoxLayout* layout) override
    {
        group_box = new QGroupBox(parent);
        layout->insertWidget(0, group_box);
        auto grid = new QGridLayout(group_box);

        const QMetaEnum star_types = QMetaEnum::fromType<model::PolyStar::StarType>();
        type = new EnumCombo(star_types, model::PolyStar::Star, group_box);
        grid->addWidget(type, 0, 0, 1, 2);
        // activated, like editingFinished below, is not emitted for values set by code. A signal
        // that is would save midway through on_load_settings: setting the ratio would write the
        // old corner count over star_points before it was read.
        QObject::connect(type, &QComboBox::activated, parent, &ShapeToolWidget::save_settings);

        ratio_label = new QLabel(group_box);
        grid->addWidget(ratio_label, 1, 0);
        ratio = new QDoubleSpinBox(group_box);
        // Keeps the inner radius from exceeding the outer one; setValue clamps, so a stored 1.5
        // loads as 1.
        ratio->setRange(0, 1);
        ratio->setSingleStep(0.1);
        grid->addWidget(ratio, 1, 1);
        QObject::connect(ratio, &QDoubleSpinBox::editingFinished, parent,
                         &ShapeToolWidget::save_settings);

        corners_label = new QLabel(group_box);
        grid->addWidget(corners_label, 2, 0);
        corners = new QSpinBox(group_box);
        corners->setRange(3, 16);
        grid->addWidget(corners, 2, 1);
        QObject::connect(corners, &QSpinBox::editingFinished, parent,
                         &ShapeToolWidget::save_settings);

        // Gives the labels their first text, so it must follow their creation.
        on_retranslate();
    }

    // Kept as they stand: these labels have no entries in the translation catalogue.
    void on_retranslate() override
    {
        ratio_label->setText(QStringLiteral("Spoke Ratio"));
        corners_label->setText(QStringLiteral("Corners"));
        group_box->setTitle(QStringLiteral("Star"));
    }

    void on_load_settings() override
    {
        type->set_current_value(app::settings::get<int>(settings_group, "star_type", 0));
        ratio->setValue(app::settings::get<double>(settings_group, "star_ratio", 0.5));
        corners->setValue(app::settings::get<int>(settings_group, "star_points", 5));
    }

    void on_save_settings() override
    {
        app::settings::set(settings_group, "star_type", type->current_value());
        app::settings::set(settings_group, "star_ratio", ratio->value());
        app::settings::set(settings_group, "star_points", corners->value());
    }

    EnumCombo* type = nullptr;
    QLabel* ratio_label = nullptr;
    QDoubleSpinBox* ratio = nullptr;
    QLabel* corners_label = nullptr;
    QSpinBox* corners = nullptr;
    QGroupBox* group_box = nullptr;
};

// Private is complete before the base constructor runs, so its overrides are already reached from
// there.
StarToolWidget::StarToolWidget(QWidget* parent)
    : ShapeToolWidget(std::make_unique<Private>(), parent)
{}

StarToolWidget::Private* StarToolWidget::star() const
{
    // The unchecked cast holds because the constructor above puts this class's Private into d.
    return static_cast<Private*>(d.get());
}

int StarToolWidget::star_type() const
{
    return star()->type->current_value();
}

double StarToolWidget::spoke_ratio() const
{
    return star()->ratio->value();
}

int StarToolWidget::points() const
{
    return star()->corners->value();
}

} // namespace kelvane::gui
