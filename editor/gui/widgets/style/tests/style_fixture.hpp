#pragma once

#include "editor/app/settings/settings.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace style_test {

// The "tools" settings the style docks read, with the program's defaults, registered once.
inline void register_tool_settings()
{
    using kelvane::app::settings::Setting;
    static bool done = false;
    if ( done )
        return;
    done = true;
    auto hidden = [](const char* slug, QVariant value) {
        return Setting(slug, {}, {}, Setting::Internal, std::move(value));
    };
    kelvane::app::settings::Settings::instance().add_group(
        "tools", "Tools", "tools",
        {
            hidden("color_main", QString("#ffffff")),
            hidden("color_secondary", QString("#000000")),
            hidden("stroke_width", 1.0),
            hidden("stroke_cap", int(Qt::RoundCap)),
            hidden("stroke_join", int(Qt::RoundJoin)),
            hidden("stroke_miter", 4.0),
        });
}

// Runs `act` on the next pop-up menu or modal dialog, from inside its own event loop.
inline void on_next_popup(std::function<void(QWidget*)> act)
{
    auto timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* popup = QApplication::activePopupWidget();
        if ( !popup )
            popup = QApplication::activeModalWidget();
        if ( !popup )
            return;
        timer->stop();
        timer->deleteLater();
        act(popup);
    });
    timer->start();
}

// A member that registers the settings before the widgets beside it are built.
struct ToolSettings
{
    ToolSettings() { register_tool_settings(); }
};

// A document whose composition has a layer holding a fill and a stroke, and a three-stop gradient.
struct StyledDocument
{
    kelvane::model::Document document;
    kelvane::model::Composition* composition;
    kelvane::model::Layer* layer;
    kelvane::model::Fill* fill;
    kelvane::model::Stroke* stroke;
    kelvane::model::GradientColors* colors;
    kelvane::model::Gradient* gradient;

    StyledDocument()
    {
        using namespace kelvane::model;
        composition = document.assets()->compositions()->values.insert(
            std::make_unique<Composition>(&document));
        layer = static_cast<Layer*>(composition->shapes.insert(std::make_unique<Layer>(&document)));
        fill = static_cast<Fill*>(layer->shapes.insert(std::make_unique<Fill>(&document)));
        stroke = static_cast<Stroke*>(layer->shapes.insert(std::make_unique<Stroke>(&document)));
        fill->color.set(QColor(10, 20, 30));
        stroke->color.set(QColor(40, 50, 60));
        colors = document.assets()->add_gradient_colors();
        colors->colors.set(QGradientStops{{0, Qt::red}, {0.5, Qt::green}, {1, Qt::blue}});
        gradient = document.assets()->add_gradient();
        gradient->colors.set(colors);
        document.undo_stack().clear();
    }

    /// Layers kept out of the document tree.
    std::vector<std::unique_ptr<kelvane::model::Layer>> layers;
};

} // namespace style_test
