/*
 * Lets a form name colour widgets as its classes. createWidget() looks names that start with
 * color_widgets:: up in a table of constructors, which ctors() fills on its first call, and leaves
 * the rest to QUiLoader.
 */
#include "editor/gui/settings/colored_ui_loader.hpp"

#include "compat/color_widgets/color_2d_slider.hpp"
#include "compat/color_widgets/color_dialog.hpp"
#include "compat/color_widgets/color_list_widget.hpp"
#include "compat/color_widgets/color_palette_widget.hpp"
#include "compat/color_widgets/color_preview.hpp"
#include "compat/color_widgets/color_selector.hpp"
#include "compat/color_widgets/color_wheel.hpp"
#include "compat/color_widgets/gradient_editor.hpp"
#include "compat/color_widgets/gradient_slider.hpp"
#include "compat/color_widgets/harmony_color_wheel.hpp"
#include "compat/color_widgets/hue_slider.hpp"
#include "compat/color_widgets/swatch.hpp"

namespace kelvane::gui {

namespace {

// The key comes from the meta-object, so T must declare Q_OBJECT itself: without it,
// staticMetaObject would be the base's and the entry would be filed under the base's name.
// emplace() keeps the first entry when two classes share a key.
template <class T>
void add_ctor(std::map<QString, std::unique_ptr<ColoredUiLoader::CtorBase>>& table)
{
    table.emplace(QString::fromLatin1(T::staticMetaObject.className()),
                  std::make_unique<ColoredUiLoader::Ctor<T>>());
}

} // namespace

const std::map<QString, std::unique_ptr<ColoredUiLoader::CtorBase>>& ColoredUiLoader::ctors()
{
    static std::map<QString, std::unique_ptr<CtorBase>> meta;
    if ( meta.empty() )
    {
        using namespace color_widgets;
        add_ctor<Color2DSlider>(meta);
        add_ctor<ColorSelector>(meta);
        add_ctor<ColorDialog>(meta);
        add_ctor<ColorListWidget>(meta);
        add_ctor<ColorPreview>(meta);
        add_ctor<ColorWheel>(meta);
        add_ctor<ColorPaletteWidget>(meta);
        add_ctor<GradientEditor>(meta);
        add_ctor<GradientSlider>(meta);
        add_ctor<HueSlider>(meta);
        add_ctor<Swatch>(meta);
        add_ctor<HarmonyColorWheel>(meta);
    }
    return meta;
}

QWidget* ColoredUiLoader::createWidget(const QString& class_name, QWidget* parent,
                                       const QString& name)
{
    if ( class_name.startsWith(QLatin1String("color_widgets::")) )
    {
        const auto& table = ctors();
        auto found = table.find(class_name);
        if ( found != table.end() )
        {
            QWidget* widget = found->second->create(parent);
            // create() takes only the parent, so the name from the form is set here; findChild()
            // lookups by name depend on it.
            widget->setObjectName(name);
            return widget;
        }
    }
    // A color_widgets:: name that is not in the table also ends up here.
    return QUiLoader::createWidget(class_name, parent, name);
}

} // namespace kelvane::gui
