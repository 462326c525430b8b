// A group loaded from and saved to a real INI file.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>

#include "editor/app/log/logger.hpp"
#include "editor/app/settings/settings_group.hpp"

using namespace kelvane::app::settings;

namespace {

struct Recorded
{
    QString slug;
    QVariant value;
};

// Gives each test its own copy of fixture.ini in a temporary directory, so that saving cannot
// change the source or reach another test. The load and save helpers open the group's section
// first, because SettingsGroup works with keys relative to the QSettings group in force.
class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("settings.ini");
        ASSERT_TRUE(QFile::copy(KV_TEST_DATA_DIR "/fixture.ini", path));
        // QFile::copy carries the permissions over, so a copy of a read-only fixture would refuse
        // the writes.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Width, fps and height record their side effects in `effects`, in declaration order; startup,
    // spot and colour have none. The callbacks hold the fixture's `this`, so the group must not
    // outlive the test.
    std::unique_ptr<SettingsGroup> make_group()
    {
        auto record = [this](const char* slug) {
            return [this, slug](const QVariant& value) { effects.push_back({slug, value}); };
        };
        return std::make_unique<SettingsGroup>(
            "defaults", "New Animation Defaults", "video-webm",
            std::vector<Setting>{
                Setting("width", "Width", "", 512, 0, 1000000, record("width")),
                Setting("fps", "FPS", "", 60.f, 0.f, 1000.f, record("fps")),
                Setting("startup", "Startup", "", false),
                Setting("height", "Height", "", 512, 0, 1000000, record("height")),
                Setting("spot", "Spot", "", 5, 0, 10),
                Setting("colour", "Colour", "", Setting::Color, QColor(Qt::red)),
            });
    }

    void load(SettingsGroup& group, const QString& file_path)
    {
        QSettings file(file_path, QSettings::IniFormat);
        file.beginGroup(group.slug());
        group.load(file);
        file.endGroup();
    }

    // The QSettings object writes its changes out when it is destroyed at the end of this method,
    // so the file is complete once the call returns.
    void save(SettingsGroup& group, const QString& file_path)
    {
        QSettings file(file_path, QSettings::IniFormat);
        file.beginGroup(group.slug());
        group.save(file);
        file.endGroup();
    }

    QTemporaryDir dir;
    QString path;
    std::vector<Recorded> effects;
};

} // namespace

TEST_F(SettingsFile, LoadStoresFileValuesAndDefaults)
{
    auto group = make_group();
    load(*group, path);

    const QVariantMap& values = group->values();
    // Text that reads as the kind's type takes that type again; a value that does not is
    // replaced by the default (see UnusableValuesFallBackToTheDefault).
    EXPECT_EQ(values.value("width"), 640);
    EXPECT_EQ(values.value("fps"), 60.f);
    EXPECT_EQ(values.value("startup"), true);
    EXPECT_EQ(values.value("colour").typeId(), QMetaType::QColor);
    EXPECT_EQ(values.value("height"), 512);
    // The file's entry for spot is unusable, so load stored the default.
    EXPECT_EQ(values.value("spot"), 5);
    // Undeclared keys of the section are kept, those of subsections are not.
    EXPECT_EQ(values.value("alpha_undeclared"), QString("7"));
    EXPECT_EQ(values.value("zeta_undeclared"), QString("kept"));
    EXPECT_FALSE(values.contains("sub/nested"));
    EXPECT_FALSE(values.contains("untouched"));
    // Six declarations plus the two undeclared keys.
    EXPECT_EQ(values.size(), 8);

    // Side effects ran once per declaration that has one, in order, also for the default.
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[0].slug, "width");
    EXPECT_EQ(effects[0].value, 640);
    EXPECT_EQ(effects[1].slug, "fps");
    EXPECT_EQ(effects[1].value, 60.f);
    EXPECT_EQ(effects[2].slug, "height");
    EXPECT_EQ(effects[2].value, 512);

    // Reads: an unusable type gives the default.
    EXPECT_EQ(group->get_variant("width"), 640);
    EXPECT_EQ(group->get_variant("startup"), true);
    EXPECT_EQ(group->get_variant("spot"), 5);
    EXPECT_EQ(group->get_variant("colour").value<QColor>(), QColor(255, 128, 0));
    // Reads go through the declarations, so a kept but undeclared key looks absent until define
    // adds a declaration; define then returns the stored text "7" and ignores its own default 0.
    EXPECT_FALSE(group->get_variant("alpha_undeclared").isValid());
    EXPECT_EQ(group->define("alpha_undeclared", 0), QString("7"));
}

TEST_F(SettingsFile, SaveWritesDeclaredKeysAndKeepsTheRest)
{
    auto group = make_group();
    load(*group, path);
    EXPECT_TRUE(group->set_variant("width", 800));
    // Declaring the key is what gets it saved: save walks the declarations, so the loaded "7" is
    // written while "stray", put straight into the values, is not.
    group->define("alpha_undeclared", 0);
    group->define("new_internal", QStringList{"a", "b"});
    group->values()["stray"] = "never written";
    save(*group, path);

    QSettings file(path, QSettings::IniFormat);
    file.beginGroup("defaults");
    EXPECT_EQ(file.value("width").toInt(), 800);
    EXPECT_EQ(file.value("fps").toFloat(), 60.f);
    EXPECT_EQ(file.value("startup").toString(), "true");
    EXPECT_EQ(file.value("height").toInt(), 512);
    EXPECT_EQ(file.value("spot"), 5) << "the unusable value is replaced by the default";
    EXPECT_EQ(file.value("colour").toString(), "#ff8000");
    EXPECT_EQ(file.value("alpha_undeclared").toString(), "7");
    EXPECT_EQ(file.value("new_internal").toStringList(), (QStringList{"a", "b"}));
    EXPECT_FALSE(file.contains("stray"));
    // What no declaration writes stays in the file as it was.
    EXPECT_EQ(file.value("zeta_undeclared").toString(), "kept");
    EXPECT_EQ(file.value("sub/nested").toString(), "inner");
    file.endGroup();
    EXPECT_EQ(file.value("other/untouched").toInt(), 1);
}

TEST_F(SettingsFile, RoundTripThroughAFreshGroup)
{
    auto first = make_group();
    load(*first, path);
    // The file has startup as true and the declared default is false: save must write values equal
    // to their default too, or the old true would come back.
    first->set_variant("startup", false);
    first->set_variant("colour", QColor(10, 20, 30));
    first->set_variant("height", 300);
    save(*first, path);

    effects.clear();
    auto second = make_group();
    load(*second, path);
    EXPECT_EQ(second->get_variant("height").toInt(), 300);
    EXPECT_EQ(second->get_variant("startup").toBool(), false);
    EXPECT_EQ(second->get_variant("colour").value<QColor>(), QColor(10, 20, 30));
    EXPECT_EQ(second->get_variant("spot"), 5);
}

TEST_F(SettingsFile, MissingFileGivesDefaultsAndSaveCreatesIt)
{
    // Neither the file nor its directory "new" exists yet. Load finds no key, stores each default
    // and still runs the three side effects; QSettings creates the directory when it writes.
    QString missing = dir.filePath("new/settings.ini");
    auto group = make_group();
    load(*group, missing);
    EXPECT_EQ(group->get_variant("width"), 512);
    EXPECT_EQ(group->get_variant("fps"), 60.f);
    EXPECT_EQ(effects.size(), 3u);

    save(*group, missing);
    QSettings file(missing, QSettings::IniFormat);
    EXPECT_EQ(file.status(), QSettings::NoError);
    EXPECT_EQ(file.value("defaults/width").toInt(), 512);
    EXPECT_EQ(file.value("defaults/startup").toBool(), false);
}

TEST_F(SettingsFile, UnusableValuesFallBackToTheDefault)
{
    struct Row
    {
        const char* text;
        const char* key;
        QVariant expected;
    };
    // Bounds are checked after conversion: "1e9" reads as a float but exceeds 1000, while "maybe"
    // stays text, which is no Bool.
    const Row rows[] = {
        {"-1", "spot", 5},  // below the bounds
        {"11", "spot", 5},  // above them
        {"10", "spot", 10}, // on the bound
        {"maybe", "startup", false}, {"1e9", "fps", 60.f}, {"nocolour", "colour", QColor(Qt::red)},
    };
    for ( const Row& row : rows )
    {
        SCOPED_TRACE(row.text);
        {
            // The inner scope destroys the QSettings object, so the row is written before load
            // opens the file. clear() drops the previous row, leaving a single key that can cause
            // a warning.
            QSettings file(path, QSettings::IniFormat);
            file.clear();
            file.setValue(QString("defaults/") + row.key, row.text);
        }
        QStringList warnings;
        auto connection = QObject::connect(&kelvane::app::log::Logger::instance(),
                                           &kelvane::app::log::Logger::logged,
                                           [&](const kelvane::app::log::LogLine& line) {
                                               if ( line.severity == kelvane::app::log::Warning )
                                                   warnings.push_back(line.message);
                                           });
        auto group = make_group();
        load(*group, path);
        // The handler refers to `warnings`, which ends with this iteration, so it must be gone
        // before the next row logs.
        QObject::disconnect(connection);
        EXPECT_EQ(group->get_variant(row.key), row.expected);
        // For "-1" the expected 5 equals the default, so one warning is due; for "10" the expected
        // 10 differs from 5 and none is.
        bool fell_back = row.expected == group->get_default(row.key) && QString(row.text) != "10";
        ASSERT_EQ(warnings.size(), fell_back ? 1 : 0) << warnings.join('\n').toStdString();
        if ( fell_back )
        {
            EXPECT_TRUE(warnings[0].contains(QString("defaults/") + row.key))
                << warnings[0].toStdString();
        }
    }
}

// An empty list is saved as empty text, which load turns into no items; a lone text becomes a list
// of one, and a longer list passes through unchanged.
TEST_F(SettingsFile, ListsRoundTripEmptyAndWithOneItem)
{
    for ( const QStringList& list : {QStringList(), QStringList{"one"}, QStringList{"a", "b"}} )
    {
        SCOPED_TRACE(list.join(',').toStdString());
        // The list default is what makes load restore a list; the Internal kind alone would leave
        // a text as it is.
        SettingsGroup group("ui", "UI", "",
                            {Setting("recent", {}, {}, Setting::Internal, QStringList())});
        group.set_variant("recent", list);
        save(group, path);
        QFile text(path);
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        // The raw bytes are checked because reading through QSettings would not show how the empty
        // list was written.
        EXPECT_FALSE(text.readAll().contains("@Invalid()"));

        SettingsGroup fresh("ui", "UI", "",
                            {Setting("recent", {}, {}, Setting::Internal, QStringList())});
        load(fresh, path);
        // toStringList would also turn the plain text "one" into a list, so the stored type is
        // checked first.
        EXPECT_EQ(fresh.get_variant("recent").typeId(), QMetaType::QStringList);
        EXPECT_EQ(fresh.get_variant("recent").toStringList(), list);
    }
}
