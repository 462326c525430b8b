// A group's operations in memory: set, define, defaults and visibility.
#include <gtest/gtest.h>

#include <QColor>
#include <QPointF>

#include "editor/app/settings/settings_group.hpp"

using namespace kelvane::app::settings;

namespace {

// One call of a side effect: the slug of the declaration it was attached to, and the value it was
// handed.
struct Recorded
{
    QString slug;
    QVariant value;
};

// Every recorder keeps a reference to `effects`, so the vector has to be declared before the group
// that receives these settings and outlive it.
std::vector<Setting> declarations(std::vector<Recorded>& effects)
{
    auto record = [&effects](const char* slug) {
        return [&effects, slug](const QVariant& value) { effects.push_back({slug, value}); };
    };
    // The list holds awkward cases on purpose: "width" is declared twice with different defaults,
    // 512 and 1, and "odd" carries the type number 9, which set_variant refuses below. Only the
    // first "width" and "hidden" have a recorder.
    return {
        Setting("width", "Width", "", 512, 0, 1000000, record("width")),
        Setting("hidden", "", "", Setting::Internal, QByteArray(), record("hidden")),
        Setting("startup", "Show startup dialog", "", true),
        Setting("colour", "Colour", "", Setting::Color, QColor(Qt::red)),
        Setting("width", "Shadowed", "", 1, 0, 2),
        Setting("odd", "", "", Setting::Type(9), 0),
    };
}

} // namespace

TEST(SettingsGroup, Identity)
{
    std::vector<Recorded> effects;
    SettingsGroup group("defaults", "New Animation Defaults", "video-webm", declarations(effects));
    EXPECT_EQ(group.slug(), "defaults");
    EXPECT_EQ(group.label(), "New Animation Defaults");
    EXPECT_EQ(group.icon_name(), "video-webm");
    EXPECT_EQ(group.settings().size(), 6u);
    // Defaults stay in the declarations: a new group has no stored values, and get_variant falls
    // back to the default.
    EXPECT_TRUE(group.values().empty());

    SettingsGroup options(declarations(effects));
    EXPECT_EQ(options.slug(), "");
    EXPECT_EQ(options.label(), "");
}

TEST(SettingsGroup, SetVariantChecksTheKind)
{
    std::vector<Recorded> effects;
    SettingsGroup group("g", "", "", declarations(effects));

    // An undeclared slug is refused and leaves no entry behind.
    EXPECT_FALSE(group.set_variant("nobody", 1));
    EXPECT_FALSE(group.values().contains("nobody"));

    // Bounds serve the editor page only.
    EXPECT_TRUE(group.set_variant("width", 2000000));
    // 2000000 is above the declared maximum of 1000000 and is still stored unclamped.
    EXPECT_EQ(group.get_variant("width"), 2000000);

    // Neither a point nor an invalid variant passes for an integer, and a refusal leaves the
    // earlier 2000000 in place.
    EXPECT_FALSE(group.set_variant("width", QPointF(1, 2)));
    EXPECT_FALSE(group.set_variant("width", QVariant()));
    EXPECT_EQ(group.values().value("width"), 2000000);

    // An Internal setting takes a value of any kind. Even an invalid variant creates an entry.
    EXPECT_TRUE(group.set_variant("hidden", QVariant()));
    EXPECT_TRUE(group.values().contains("hidden"));
    EXPECT_TRUE(group.set_variant("hidden", QPointF(5, 6)));

    // The text is accepted for a Bool setting and stored unconverted, so reading it back gives
    // "abc" and not a bool.
    EXPECT_TRUE(group.set_variant("startup", QString("abc")));
    EXPECT_EQ(group.get_variant("startup"), QString("abc"));
    // Text is accepted for a colour, a point is not.
    EXPECT_TRUE(group.set_variant("colour", QString("#00ff00")));
    EXPECT_FALSE(group.set_variant("colour", QPointF()));
    EXPECT_FALSE(group.set_variant("odd", 1));

    // Side effects ran for the accepted values only, with the value as given.
    ASSERT_EQ(effects.size(), 3u);
    // Five values were accepted, but "startup" and "colour" have no side effect, which leaves
    // three records.
    EXPECT_EQ(effects[0].slug, "width");
    EXPECT_EQ(effects[0].value, 2000000);
    EXPECT_EQ(effects[1].slug, "hidden");
    EXPECT_FALSE(effects[1].value.isValid());
    EXPECT_EQ(effects[2].value, QPointF(5, 6));
}

TEST(SettingsGroup, LookupsTakeTheFirstDeclaration)
{
    std::vector<Recorded> effects;
    SettingsGroup group("g", "", "", declarations(effects));
    // The second "width" would give 1.
    EXPECT_EQ(group.get_default("width"), 512);
    EXPECT_EQ(group.get_variant("width"), 512);
    EXPECT_FALSE(group.get_default("nobody").isValid());

    // An undeclared key is not looked up in the values.
    group.values()["loose"] = 3;
    EXPECT_FALSE(group.get_variant("loose").isValid());
}

TEST(SettingsGroup, DefineDeclaresHiddenSettings)
{
    std::vector<Recorded> effects;
    SettingsGroup group("g", "", "", declarations(effects));
    group.values()["loaded"] = QString("from file");

    // Declared: the given default is ignored.
    EXPECT_EQ(group.define("width", 7), 512);
    // Defining a declared key adds no second declaration.
    EXPECT_EQ(group.settings().size(), 6u);

    // Undeclared, with a value kept from the file.
    EXPECT_EQ(group.define("loaded", 1), QString("from file"));
    // Undeclared, nothing stored: the given default, and values stay unchanged.
    EXPECT_EQ(group.define("fresh", 42), 42);
    EXPECT_FALSE(group.values().contains("fresh"));

    // Six declarations plus "loaded" and "fresh". New ones go to the end, so back() is "fresh".
    ASSERT_EQ(group.settings().size(), 8u);
    const Setting& fresh = group.settings().back();
    EXPECT_EQ(fresh.slug, "fresh");
    EXPECT_EQ(fresh.type, Setting::Internal);
    EXPECT_EQ(fresh.default_value, 42);
    // A minimum and maximum of -1 together mean that no bounds are set; the spin box editors then
    // open their full range.
    EXPECT_EQ(fresh.min, -1);
    EXPECT_EQ(fresh.max, -1);
    EXPECT_TRUE(fresh.choices.empty());
    EXPECT_FALSE(fresh.side_effects);
    EXPECT_EQ(fresh.label.translated(), "");

    // From now on the key behaves as declared.
    EXPECT_EQ(group.get_variant("fresh"), 42);
    // The first definition fixed the default, so the 1 is ignored.
    EXPECT_EQ(group.define("fresh", 1), 42);
    // The default was an integer, yet a point is accepted because define declares the key as
    // Internal.
    EXPECT_TRUE(group.set_variant("fresh", QPointF(1, 1)));
}

TEST(SettingsGroup, VisibleSettings)
{
    std::vector<Recorded> effects;
    EXPECT_TRUE(SettingsGroup("g", "", "", declarations(effects)).has_visible_settings());
    EXPECT_FALSE(SettingsGroup("g", "", "", {}).has_visible_settings());
    // Internal settings alone do not make a group visible; one other setting is enough, even a
    // mere note.
    EXPECT_FALSE(SettingsGroup({Setting("a", "", "", Setting::Internal, 1),
                                Setting("b", "", "", Setting::Internal, 2)})
                     .has_visible_settings());
    EXPECT_TRUE(SettingsGroup({Setting("a", "", "", Setting::Internal, 1),
                               Setting("note", "Note", "Read me")})
                    .has_visible_settings());
}

TEST(SettingsGroup, SideEffectMayDeclareWhileRunning)
{
    // The side effect needs the group's address, which exists only after the settings have been
    // moved in. Capturing the pointer by reference lets the later assignment reach it.
    SettingsGroup* self = nullptr;
    std::vector<Setting> settings;
    // Twenty additions can make the vector of declarations reallocate while a side effect held by
    // one of its elements is still running, so set_variant must not rely on that element staying
    // where it was.
    settings.emplace_back("trigger", "", "", Setting::Internal, 0, [&self](const QVariant&) {
        for ( int i = 0; i < 20; ++i )
            self->define(QString("extra_%1").arg(i), i);
    });
    SettingsGroup group("g", "", "", std::move(settings));
    self = &group;
    EXPECT_TRUE(group.set_variant("trigger", 1));
    // The trigger itself plus the twenty it declared.
    EXPECT_EQ(group.settings().size(), 21u);
}
