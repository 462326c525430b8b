// The settings store: registration, forwarding by group slug, and loading and saving every
// group in its own INI group. The store is process-wide, so each test uses its own slugs.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "editor/app/settings/settings.hpp"
#include "editor/app/settings/settings_group.hpp"

using namespace kelvane::app::settings;

namespace {

// A group with storage of its own that keeps the base value operations.
class OwnStorageGroup : public CustomSettingsGroupBase
{
public:
    explicit OwnStorageGroup(QString slug) : slug_(std::move(slug)) {}
    QString slug() const override { return slug_; }
    QString label() const override { return "Own"; }
    QIcon icon() const override { return {}; }
    void load(QSettings& settings) override
    {
        // Recording the open INI group lets the test check that the store entered it before
        // calling load.
        loaded_in = settings.group();
        data = settings.value("data").toString();
    }
    // The added mark tells a value written by save from the one that was in the file already.
    void save(QSettings& settings) override { settings.setValue("data", data + "!"); }
    QWidget* make_widget(QWidget*) override { return nullptr; }

    QString slug_;
    QString loaded_in;
    QString data;
};

// Returns the path even when the file cannot be opened; a reader then finds no keys. The file is
// closed on return, before any QSettings opens it, and is removed with `dir`, which must therefore
// outlive its readers.
QString write_ini(QTemporaryDir& dir, const QByteArray& text)
{
    QString path = dir.filePath("settings.ini");
    QFile file(path);
    if ( file.open(QIODevice::WriteOnly) )
        file.write(text);
    return path;
}

} // namespace

TEST(SettingsStore, ForwardsByGroupSlug)
{
    auto& store = Settings::instance();
    // Side effects outlive the test with their group: they hold their state themselves.
    auto effects = std::make_shared<int>(0);
    store.add_group("fwd", "Forward", "",
                    {
                        Setting("width", "Width", "", 512, 0, 1000000,
                                [effects](const QVariant&) { ++*effects; }),
                    });

    // Nothing is stored yet, so both calls give the declared default.
    EXPECT_EQ(store.get_value("fwd", "width"), 512);
    EXPECT_EQ(store.get_default("fwd", "width"), 512);
    EXPECT_TRUE(store.set_value("fwd", "width", 9));
    EXPECT_EQ(*effects, 1);
    EXPECT_EQ(store.get_value("fwd", "width"), 9);
    // A refused value leaves the stored 9 untouched.
    EXPECT_FALSE(store.set_value("fwd", "width", QPointF(1, 1)));
    EXPECT_EQ(store.get_value("fwd", "width"), 9);
    // For a declared key define answers with the current value: neither the given 3 nor the
    // default 512.
    EXPECT_EQ(store.define("fwd", "width", 3), 9);

    EXPECT_FALSE(store.get_value("fwd", "undeclared").isValid());
    // The key was unknown one line above; define declares it, so the next lookup finds 4.
    EXPECT_EQ(store.define("fwd", "undeclared", 4), 4);
    EXPECT_EQ(store.get_value("fwd", "undeclared"), 4);
}

TEST(SettingsStore, UnregisteredGroupFallsBack)
{
    auto& store = Settings::instance();
    EXPECT_FALSE(store.get_value("nowhere", "k").isValid());
    EXPECT_FALSE(store.get_default("nowhere", "k").isValid());
    EXPECT_FALSE(store.set_value("nowhere", "k", 1));
    // Without a group the given default comes straight back, so a caller still gets a usable
    // value.
    EXPECT_EQ(store.define("nowhere", "k", 5), 5);
    EXPECT_FALSE(store.get_value("nowhere", "k").isValid()) << "define created nothing";
}

TEST(SettingsStore, CustomGroupWithBaseOperations)
{
    auto& store = Settings::instance();
    auto own = std::make_unique<OwnStorageGroup>("own_storage");
    // Ownership moves to the store, which keeps its groups, so this pointer stays usable for the
    // checks below.
    OwnStorageGroup* raw = own.get();
    store.add_group(std::move(own));

    // The base class counts as visible, knows no keys, refuses every value set here, and answers
    // define with an invalid variant instead of the given default.
    EXPECT_TRUE(raw->has_visible_settings());
    EXPECT_FALSE(store.get_value("own_storage", "data").isValid());
    EXPECT_FALSE(store.get_default("own_storage", "data").isValid());
    EXPECT_FALSE(store.set_value("own_storage", "data", "x"));
    EXPECT_FALSE(store.define("own_storage", "data", true).isValid());

    QTemporaryDir dir;
    QString path = write_ini(dir, "[own_storage]\ndata=hello\n");
    {
        // The braces end each QSettings before the next one opens the file; its destructor writes
        // pending changes to disk.
        QSettings file(path, QSettings::IniFormat);
        store.load(file);
        EXPECT_EQ(file.group(), "") << "every group is closed again";
    }
    EXPECT_EQ(raw->loaded_in, "own_storage");
    EXPECT_EQ(raw->data, "hello");
    {
        QSettings file(path, QSettings::IniFormat);
        store.save(file);
    }
    QSettings file(path, QSettings::IniFormat);
    // "hello" was loaded and saved with the mark added, under the group's own INI section.
    EXPECT_EQ(file.value("own_storage/data").toString(), "hello!");
}

TEST(SettingsStore, SameSlugTwiceSharesTheIniGroup)
{
    auto& store = Settings::instance();
    // Both registrations are kept. The second neither replaces the first nor is merged into it.
    store.add_group("dup", "First", "", {Setting("a", "A", "", 1, 0, 10)});
    store.add_group("dup", "Second", "", {Setting("b", "B", "", 2, 0, 10)});

    QTemporaryDir dir;
    QString path = write_ini(dir, "[dup]\na=5\nb=6\n");
    {
        QSettings file(path, QSettings::IniFormat);
        store.load(file);
    }
    // Lookups reach the first group only.
    EXPECT_EQ(store.get_value("dup", "a"), 5);
    // "b" is declared in the second group, which a lookup by slug does not reach.
    EXPECT_FALSE(store.get_value("dup", "b").isValid());
    EXPECT_FALSE(store.set_value("dup", "b", 7));

    // The second group has to be found by its label, since the slug leads to the first. The cast
    // gives access to get_variant.
    const SettingsGroup* second = nullptr;
    for ( const auto& group : store )
        if ( group->label() == "Second" )
            second = dynamic_cast<const SettingsGroup*>(group.get());
    ASSERT_NE(second, nullptr);
    // The second group was still loaded from the shared [dup] section.
    EXPECT_EQ(second->get_variant("b"), 6);

    EXPECT_TRUE(store.set_value("dup", "a", 8));
    {
        QSettings file(path, QSettings::IniFormat);
        store.save(file);
    }
    QSettings file(path, QSettings::IniFormat);
    // Each group wrote its own key, and saving the second did not wipe what the first had written:
    // "a" has the new 8, "b" the loaded 6.
    EXPECT_EQ(file.value("dup/a").toInt(), 8);
    EXPECT_EQ(file.value("dup/b").toInt(), 6);
}

TEST(SettingsStore, GroupsLoadInRegistrationOrder)
{
    auto& store = Settings::instance();
    // Held by shared pointer because the side effect stays in the store after this test has
    // returned.
    auto seen = std::make_shared<std::pair<QVariant, QVariant>>();
    store.add_group("order_1", "", "", {Setting("v", "", "", 1, 0, 100)});
    // Samples both neighbours at the moment order_2 is being loaded.
    store.add_group("order_2", "", "", {Setting("v", "", "", 2, 0, 100, [seen](const QVariant&) {
                        seen->first = Settings::instance().get_value("order_1", "v");
                        seen->second = Settings::instance().get_value("order_3", "v");
                    })});
    store.add_group("order_3", "", "", {Setting("v", "", "", 3, 0, 100)});

    // The store also holds groups of other tests, hence the filter by prefix.
    std::vector<QString> order;
    for ( const auto& group : store )
        if ( group->slug().startsWith("order_") )
            order.push_back(group->slug());
    EXPECT_EQ(order, (std::vector<QString>{"order_1", "order_2", "order_3"}));

    QTemporaryDir dir;
    QString path = write_ini(dir, "[order_1]\nv=10\n[order_2]\nv=20\n[order_3]\nv=30\n");
    QSettings file(path, QSettings::IniFormat);
    store.load(file);
    // order_1 had already taken 10 from the file, while order_3 still showed its default 3; it
    // reaches 30 once the load is complete.
    EXPECT_EQ(seen->first, 10);
    EXPECT_EQ(seen->second, 3);
    EXPECT_EQ(store.get_value("order_3", "v"), 30);
}

TEST(SettingsStore, GroupRegisteredWhileLoadingWaitsForTheNextLoad)
{
    auto& store = Settings::instance();
    // The file has no entry for "go", yet its side effect must run during the load, or the late
    // groups would not exist for the last check.
    store.add_group("registers", "", "",
                    {Setting("go", "", "", Setting::Internal, 0, [](const QVariant&) {
                        // Ten additions in the middle of a load can make the store's container
                        // grow, so the walk over the groups has to survive that.
                        for ( int i = 0; i < 10; ++i )
                            Settings::instance().add_group(QString("late_%1").arg(i), "", "",
                                                           {Setting("v", "", "", 1, 0, 9)});
                    })});
    QTemporaryDir dir;
    QString path = write_ini(dir, "[late_0]\nv=7\n");
    QSettings file(path, QSettings::IniFormat);
    store.load(file);
    // 7 would mean that the new group was loaded in the same pass, and an invalid variant that it
    // was never registered. 1 is its untouched default.
    EXPECT_EQ(store.get_value("late_0", "v"), 1);
}

TEST(SettingsStore, TypedAccessConvertsOrFallsBack)
{
    auto& store = Settings::instance();
    store.add_group("typed", "", "",
                    {
                        Setting("count", "", "", 4, 0, 10),
                        Setting("name", "", "", "kel"),
                    });
    store.add_group(std::make_unique<OwnStorageGroup>("typed_own"));

    EXPECT_EQ(get<int>("typed", "count"), 4);
    // The stored integer is converted to the type asked for.
    EXPECT_EQ(get<QString>("typed", "count"), "4");
    EXPECT_EQ(get<int>("typed", "name"), 0) << "text that is no number";
    EXPECT_EQ(get<int>("typed_none", "count"), 0);
    // With no value to convert and no fallback given, the result is a value-initialised T, here 0.
    EXPECT_EQ(get<int>("typed", "undeclared"), 0);
    // The third argument is used only when there is no value: "flag" gives true, whereas "count"
    // gives its 4 and not 1.5.
    EXPECT_EQ(get<bool>("typed_none", "flag", true), true);
    EXPECT_EQ(get<double>("typed", "count", 1.5), 4.0);
    EXPECT_EQ(get_default<int>("typed", "count"), 4);

    EXPECT_EQ(define<int>("typed_none", "count", 7), 7);
    EXPECT_EQ(get<int>("typed_none", "count"), 0) << "nothing was declared";
    // The store's define returns an invalid variant for this group, and the typed wrapper turns
    // that into the given default. Still nothing is declared.
    EXPECT_EQ(define<bool>("typed_own", "flag", true), true);
    EXPECT_FALSE(store.get_value("typed_own", "flag").isValid());
    // A list works as a default too, and the key is declared by this call, so the next line can
    // read it.
    EXPECT_EQ(define<QStringList>("typed", "recent", {"a.json"}), QStringList{"a.json"});
    EXPECT_EQ(get<QStringList>("typed", "recent"), QStringList{"a.json"});

    EXPECT_TRUE(set<int>("typed", "count", 9));
    EXPECT_TRUE(set<QString>("typed", "name", "vane"));
    EXPECT_FALSE(set<int>("typed_none", "count", 9));
    EXPECT_EQ(get<int>("typed", "count"), 9);
    EXPECT_EQ(get<QString>("typed", "name"), "vane");
}
