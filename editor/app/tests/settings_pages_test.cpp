// Generated settings editors and pages, and bindings of hand-made form widgets to the store.
#include <gtest/gtest.h>

#include <limits>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTranslator>

#include "compat/color_widgets/color_selector.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/app/settings/settings_group.hpp"
#include "editor/app/settings/widget_builder.hpp"
#include "editor/app/settings/widget_setting.hpp"

using namespace kelvane::app::settings;

namespace {

// The widget has no parent, so the caller owns it. Edits are written into the map by reference, so
// the map must outlive the widget. The result is null for a setting that has no editor.
std::unique_ptr<QWidget> build(const Setting& setting, QVariantMap& values)
{
    return std::unique_ptr<QWidget>(WidgetBuilder().make_setting_widget(setting, values));
}

// Keeps what a side effect was given next to what the map held at that moment, which reveals
// whether the map had been written yet.
struct Calls
{
    std::vector<std::pair<QVariant, QVariant>> seen; ///< (argument, map entry at the time)
};

// The list and the map are captured by reference and must outlive the setting's widget; the slug
// is copied, as it may be a temporary.
Setting::SideEffect recorder(Calls& calls, QVariantMap& values, const QString& slug)
{
    return [&calls, &values, slug](const QVariant& value) {
        calls.seen.push_back({value, values.value(slug)});
    };
}

} // namespace

TEST(SettingWidgets, EditorPerKindShowsTheCurrentValueAndWritesNothing)
{
    // The stored values differ from the defaults given below (7 against 0, "kel" against "x"), so
    // an editor showing its default would be noticed.
    QVariantMap values{
        {"flag", true}, {"count", 7}, {"ratio", 0.5f}, {"name", "kel"}, {"tint", QColor(1, 2, 3)},
        {"mode", 2}};
    Calls calls;
    auto effect = [&](const char* slug) { return recorder(calls, values, slug); };

    auto check = build(Setting("flag", "", "", false, effect("flag")), values);
    ASSERT_TRUE(qobject_cast<QCheckBox*>(check.get()));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(check.get())->isChecked());

    auto spin = build(Setting("count", "", "", Setting::Int, 0, effect("count")), values);
    auto* spin_box = qobject_cast<QSpinBox*>(spin.get());
    ASSERT_TRUE(spin_box);
    EXPECT_EQ(spin_box->value(), 7);
    // Without limits in the setting the whole int range is open, where a plain QSpinBox would stop
    // at 0 and 99.
    EXPECT_EQ(spin_box->minimum(), std::numeric_limits<int>::min());
    EXPECT_EQ(spin_box->maximum(), std::numeric_limits<int>::max());

    // Limits are stored as floating point and cut toward zero for an integer editor: 0.9 becomes 0
    // and 10.7 becomes 10, where rounding would give 1 and 11.
    Setting fractional("count", "", "", 3, 0, 10);
    fractional.min = 0.9f;
    fractional.max = 10.7f;
    auto truncated = build(fractional, values);
    EXPECT_EQ(qobject_cast<QSpinBox*>(truncated.get())->minimum(), 0);
    EXPECT_EQ(qobject_cast<QSpinBox*>(truncated.get())->maximum(), 10);

    auto dspin = build(Setting("ratio", "", "", Setting::Float, 0.f, effect("ratio")), values);
    auto* double_box = qobject_cast<QDoubleSpinBox*>(dspin.get());
    ASSERT_TRUE(double_box);
    EXPECT_DOUBLE_EQ(double_box->value(), 0.5);
    // lowest() is the most negative double; min() would be the smallest positive one and shut out
    // negative values.
    EXPECT_EQ(double_box->minimum(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(double_box->decimals(), 2);
    // Equal limits given explicitly are real limits: with 0 to 0 the box clamps 5 back to 0.
    auto held = build(Setting("ratio", "", "", 0.f, 0.f, 0.f), values);
    qobject_cast<QDoubleSpinBox*>(held.get())->setValue(5);
    EXPECT_EQ(qobject_cast<QDoubleSpinBox*>(held.get())->value(), 0);

    auto line = build(Setting("name", "", "", "x", effect("name")), values);
    ASSERT_TRUE(qobject_cast<QLineEdit*>(line.get()));
    EXPECT_EQ(qobject_cast<QLineEdit*>(line.get())->text(), "kel");

    auto colour =
        build(Setting("tint", "", "", Setting::Color, QColor(Qt::red), effect("tint")), values);
    auto* selector = qobject_cast<color_widgets::ColorSelector*>(colour.get());
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->color(), QColor(1, 2, 3));
    EXPECT_EQ(selector->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    // A setting with just a slug, a label and a description is plain information and gets a label
    // showing the description.
    auto info = build(Setting("about", "About", "Made here"), values);
    ASSERT_TRUE(qobject_cast<QLabel*>(info.get()));
    EXPECT_EQ(qobject_cast<QLabel*>(info.get())->text(), "Made here");

    EXPECT_EQ(build(Setting("hidden", "", "", Setting::Internal, 1), values), nullptr);
    // A kind the builder does not know has no editor, unless the setting lists choices: then it
    // gets a combo box all the same.
    EXPECT_EQ(build(Setting("odd", "", "", Setting::Type(9), 1), values), nullptr);
    EXPECT_TRUE(qobject_cast<QComboBox*>(
        build(Setting("odd", "", "", Setting::Type(9), 1, QVariantMap{{"one", 1}}), values).get()));
    auto choice = build(
        Setting("mode", "", "", Setting::Bool, false, QVariantMap{{"no", false}, {"yes", true}}),
        values);
    EXPECT_TRUE(qobject_cast<QComboBox*>(choice.get())) << "choices win over the kind";

    // Setting an editor's first value must not count as an edit. The map still has its six
    // entries, so slugs it lacks, such as "about", were not added either.
    EXPECT_TRUE(calls.seen.empty());
    EXPECT_EQ(values.size(), 6);

    // A colour the user picks reaches the map through the selector's change signal.
    selector->setColor(Qt::blue);
    EXPECT_EQ(values["tint"], QColor(Qt::blue));
    ASSERT_EQ(calls.seen.size(), 1u);
    // The side effect still saw the old colour, so it ran before the map was changed.
    EXPECT_EQ(calls.seen[0].second, QColor(1, 2, 3));
}

TEST(SettingWidgets, EditsReachTheMapAndTheSideEffectInTheirOrder)
{
    QVariantMap values{{"count", 3}, {"mode", 1}};
    Calls calls;
    // The stored 3 differs from the 4 set below; a spin box emits no change signal for an equal
    // value.
    auto spin =
        build(Setting("count", "", "", Setting::Int, 0, recorder(calls, values, "count")), values);
    qobject_cast<QSpinBox*>(spin.get())->setValue(4);
    ASSERT_EQ(calls.seen.size(), 1u);
    EXPECT_EQ(calls.seen[0].first, 4);
    EXPECT_EQ(calls.seen[0].second, 3) << "the side effect runs before the map changes";
    EXPECT_EQ(values["count"], 4);

    calls.seen.clear();
    Setting mode("mode", "", "", Setting::Int, 1, QVariantMap{{"a", 1}, {"b", 2}, {"c", 3}},
                 recorder(calls, values, "mode"));
    auto combo = build(mode, values);
    auto* box = qobject_cast<QComboBox*>(combo.get());
    EXPECT_EQ(box->currentText(), "a");
    // Choices come from a QVariantMap, which sorts by key, so "a", "b", "c" are items 0 to 2 and
    // carry the values 1 to 3.
    EXPECT_EQ(box->itemData(2), 3);
    // Item 1 is "b" with the value 2; that value and not the index is what gets stored.
    box->setCurrentIndex(1);
    ASSERT_EQ(calls.seen.size(), 1u);
    EXPECT_EQ(calls.seen[0].first, 2);
    EXPECT_EQ(calls.seen[0].second, 2) << "a combo box stores first";

    // No choice has the value 9. The box shows its first item, but the stored 9 stays until the
    // user picks something.
    QVariantMap unmatched{{"mode", 9}};
    auto first = build(mode, unmatched);
    EXPECT_EQ(qobject_cast<QComboBox*>(first.get())->currentIndex(), 0);
    EXPECT_EQ(unmatched["mode"], 9);

    // Read back from a settings file a number may still be text; it selects its item.
    QVariantMap from_file{{"mode", QString("3")}};
    auto restored = build(mode, from_file);
    EXPECT_EQ(qobject_cast<QComboBox*>(restored.get())->currentText(), "c");
}

TEST(SettingsPage, OneNamedRowPerVisibleSetting)
{
    SettingsGroup group("ui", "Interface", "",
                        {
                            Setting("width", "Width", "Width of new canvases", 3, 0, 10),
                            Setting("secret", "", "", Setting::Internal, 5),
                            Setting("about", "About", "Made here"),
                            Setting("stray", "Stray", "", 4, 0, 10),
                            Setting("odd", "Odd", "", Setting::Type(9), 1),
                            Setting("flag", "Flag", "", true),
                        });
    // Text can in principle be turned into an int, so "abc" counts as usable and is merely shown
    // as 0. A colour cannot, so "stray" falls back to its default of 4.
    group.values()["width"] = QString("abc");
    group.values()["stray"] = QColor(Qt::red);

    std::unique_ptr<QWidget> page(group.make_widget(nullptr));
    auto* form = qobject_cast<QFormLayout*>(page->layout());
    ASSERT_TRUE(form);
    // Width, About, Stray and Flag have rows; the internal setting and the one of unknown kind
    // have none.
    EXPECT_EQ(form->rowCount(), 4);

    auto* width = page->findChild<QSpinBox*>("__settings_widget__ui__width");
    ASSERT_TRUE(width);
    EXPECT_EQ(width->value(), 0) << "text that is no number shows 0";
    EXPECT_EQ(width->toolTip(), "Width of new canvases");
    EXPECT_EQ(width->whatsThis(), "Width of new canvases");
    auto* label = page->findChild<QLabel*>("__settings_label__ui__width");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Width");
    // The label is tied to its field through the form layout, not just placed beside it.
    EXPECT_EQ(form->labelForField(width), label);

    EXPECT_EQ(page->findChild<QSpinBox*>("__settings_widget__ui__stray")->value(), 4);
    EXPECT_EQ(group.values()["width"], QString("abc")) << "kept until edited";
    EXPECT_EQ(group.values()["stray"], 4) << "an unusable type is replaced by the default";
    // Once the page is built the map holds the default of "flag", while the internal setting has
    // left no entry.
    EXPECT_EQ(group.values()["flag"], true);
    EXPECT_FALSE(group.values().contains("secret"));
    EXPECT_FALSE(page->findChild<QWidget*>("__settings_widget__ui__secret"));

    // The page edits the group's own map, so get_variant() sees the change without a save step.
    page->findChild<QCheckBox*>("__settings_widget__ui__flag")->setChecked(false);
    EXPECT_EQ(group.get_variant("flag"), false);

    // A group with nothing to show still yields a page with a form layout, just without rows.
    SettingsGroup hidden("hidden", "", "", {Setting("a", "", "", Setting::Internal, 1)});
    std::unique_ptr<QWidget> empty(hidden.make_widget(nullptr));
    EXPECT_EQ(qobject_cast<QFormLayout*>(empty->layout())->rowCount(), 0);
    EXPECT_FALSE(hidden.has_visible_settings());
}

TEST(SettingsPage, LanguageChangeTranslatesLabelsAndTooltips)
{
    SettingsGroup group("lang", "Language", "",
                        {
                            Setting("width", "Width", "Width of new canvases", 3, 0, 10),
                            Setting("about", "About", "Width"),
                        });
    std::unique_ptr<QWidget> page(group.make_widget(nullptr));

    QTranslator german;
    ASSERT_TRUE(german.load(KV_PAGES_QM));
    QCoreApplication::installTranslator(&german);
    QEvent change(QEvent::LanguageChange);
    // Sending the event straight to the page updates it at once, without running the event loop.
    QCoreApplication::sendEvent(page.get(), &change);

    EXPECT_EQ(page->findChild<QLabel*>("__settings_label__lang__width")->text(), "Breite");
    EXPECT_EQ(page->findChild<QLabel*>("__settings_label__lang__width")->toolTip(),
              QString::fromUtf8("Breite neuer Leinwände"));
    // The tooltip is set on both the label and the field, and both have to follow the language.
    EXPECT_EQ(page->findChild<QWidget*>("__settings_widget__lang__width")->toolTip(),
              QString::fromUtf8("Breite neuer Leinwände"));
    EXPECT_EQ(page->findChild<QLabel*>("__settings_label__lang__about")->text(),
              QString::fromUtf8("Über"));
    EXPECT_EQ(page->findChild<QLabel*>("__settings_widget__lang__about")->text(), "Width")
        << "an Info text stays";
    EXPECT_EQ(page->findChild<QLabel*>("__settings_widget__lang__about")->toolTip(), "Breite");
    // Later tests in this process expect the untranslated texts again.
    QCoreApplication::removeTranslator(&german);
}

TEST(WidgetBindings, DefineLoadSaveAndResetThroughTheStore)
{
    auto& store = Settings::instance();
    // Just opt_mode is declared beforehand; the keys for the other two widgets come into being
    // through define().
    store.add_group("tool", "Tool", "", {Setting("opt_mode", "", "", Setting::Internal, 1)});

    // The widgets get their values before define() is called, because undeclared keys take their
    // defaults from them.
    QSpinBox spin;
    spin.setObjectName("size");
    spin.setValue(12);
    QCheckBox check;
    check.setObjectName("snap");
    check.setChecked(true);
    QComboBox combo;
    combo.setObjectName("mode");
    combo.addItems({"a", "b", "c"});
    combo.setCurrentIndex(2);

    WidgetSettingGroup bindings;
    // The key is the prefix followed by the object name, so "size" becomes "opt_size". The object
    // name must therefore be set before the binding is used.
    bindings.add(&spin, "tool", "opt_");
    bindings.add(&check, "tool", "opt_");
    bindings.add(&combo, "tool", "opt_");
    // The combo box stood at 2, but its key was already declared with 1, so here the store wins
    // over the form.
    bindings.define();
    EXPECT_EQ(spin.value(), 12) << "the form's value becomes the default";
    EXPECT_EQ(combo.currentIndex(), 1) << "a declared key shows its current value";
    EXPECT_EQ(store.get_default("tool", "opt_size"), 12);

    spin.setValue(20);
    check.setChecked(false);
    combo.setCurrentIndex(2);
    // Changes in the form reach the store with this call, unlike edits on a generated page.
    bindings.save();
    EXPECT_EQ(get<int>("tool", "opt_size"), 20);
    // The fallback is true, so a result of false must come from the store.
    EXPECT_EQ(get<bool>("tool", "opt_snap", true), false);
    EXPECT_EQ(get<int>("tool", "opt_mode"), 2) << "a combo box keeps the index";

    // The 1 is never saved; loading replaces it with the stored 20.
    spin.setValue(1);
    bindings.load();
    EXPECT_EQ(spin.value(), 20);
    // Resetting goes back to the defaults and not to the last saved values: 12 instead of 20,
    // checked instead of unchecked, index 1 instead of 2.
    bindings.reset();
    EXPECT_EQ(spin.value(), 12);
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(combo.currentIndex(), 1);

    // With a group the store does not know, loading has no value to offer and must leave the
    // widget at 33.
    WidgetSetting<QSpinBox> unknown(&spin, "no_such_group", "");
    spin.setValue(33);
    unknown.load();
    EXPECT_EQ(spin.value(), 33);
}
