/*
 * Tests how formats are registered, ordered and looked up, and how the load and save calls pass
 * data, settings and results. The registry is one instance for the whole process, so the fixture
 * registers fake formats through add() and unregisters them in TearDown, which keeps the exact
 * lists expected by other tests valid. A fake format stores the settings and bytes that reach its
 * hooks, and the tests read them back after the call. Failure cases watch both the return value
 * and the completed signal, since not every failure emits it.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QSignalSpy>

#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/mime/mime_serializer.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"

using namespace kelvane;
using io::ImportExport;
using io::IoRegistry;

namespace {

/// A format that records what it was given.
class FakeFormat : public ImportExport
{
public:
    FakeFormat(QString slug, QStringList extensions, bool opens, bool saves, int priority = 0)
        : slug_(std::move(slug)), extensions_(std::move(extensions)), opens(opens), saves(saves),
          priority_(priority)
    {}

    // The label differs from the slug for "lottie" alone, which lets the name filter test tell
    // which of the two is used.
    QString name() const override
    {
        return slug_ == "lottie" ? QStringLiteral("Lottie Animation") : slug_;
    }
    QString slug() const override { return slug_; }
    QStringList extensions() const override { return extensions_; }
    bool can_open() const override { return opens; }
    bool can_save() const override { return saves; }
    int priority() const override { return priority_; }

    // Declares two options for the save tests. When a caller leaves out "pretty", the in-memory
    // save is expected to fill in its default, false.
    std::unique_ptr<app::settings::SettingsGroup> save_settings(model::Composition*) const override
    {
        std::vector<app::settings::Setting> settings;
        settings.emplace_back(QStringLiteral("pretty"), app::settings::Setting::Text{},
                              app::settings::Setting::Text{}, false);
        settings.emplace_back(QStringLiteral("level"), app::settings::Setting::Text{},
                              app::settings::Setting::Text{}, 3, 0, 9);
        return std::make_unique<app::settings::SettingsGroup>(std::move(settings));
    }

    // Keeps the settings and the whole content of the device, so that a test can compare what
    // arrived with what it passed in.
    bool on_open(QIODevice& file, const QString&, model::Document*,
                 const QVariantMap& settings) override
    {
        seen = settings;
        read = file.readAll();
        return true;
    }

    bool on_save(QIODevice& file, const QString&, model::Composition*,
                 const QVariantMap& settings) override
    {
        seen = settings;
        file.write("saved");
        return true;
    }

    QVariantMap seen;
    QByteArray read;

private:
    QString slug_;
    QStringList extensions_;
    bool opens, saves;
    int priority_;
};

/// Registers fake formats for one test and takes them out again.
class RegistryTest : public ::testing::Test
{
protected:
    FakeFormat* add(QString slug, QStringList ext, bool opens, bool saves, int priority = 0)
    {
        // The registry takes over the object and hands back a pointer to it. The downcast holds
        // because the object was created as a FakeFormat in this very call.
        auto raw = static_cast<FakeFormat*>(IoRegistry::instance().register_object(
            std::make_unique<FakeFormat>(std::move(slug), std::move(ext), opens, saves, priority)));
        added.push_back(raw);
        return raw;
    }

    // Whatever is still in added is unregistered here. A test that unregisters a format itself
    // also removes it from added, so the list names only formats that are still registered.
    void TearDown() override
    {
        for ( auto format : added )
            IoRegistry::instance().unregister(format);
    }

    static QStringList slugs(const std::vector<ImportExport*>& list)
    {
        QStringList out;
        for ( auto f : list )
            out.push_back(f->slug());
        return out;
    }

    std::vector<FakeFormat*> added;
};

} // namespace

TEST_F(RegistryTest, BuiltInsOfThisLibraryAreRegistered)
{
    auto& registry = IoRegistry::instance();
    // These lists are compared whole, so a format left behind by another test would break them.
    EXPECT_EQ(slugs(registry.importers()), QStringList{"kelvane"});
    EXPECT_EQ(slugs(registry.exporters()), QStringList{"kelvane"});
    QStringList serializers;
    for ( auto s : registry.serializers() )
        serializers.push_back(s->slug());
    EXPECT_EQ(serializers, (QStringList{"raster", "json", "kelvane"}));
    ASSERT_NE(registry.from_slug("kelvane"), nullptr);
    EXPECT_EQ(registry.from_filename("/some/dir/anim.deru", ImportExport::Import),
              registry.from_slug("kelvane"));
    EXPECT_EQ(registry.serializer_from_slug("json")->slug(), "json");
    EXPECT_EQ(registry.serializer_from_slug("nope"), nullptr);
}

TEST_F(RegistryTest, LookupsByNameExtensionAndDirection)
{
    auto& registry = IoRegistry::instance();
    auto lottie = add("lottie", {"json"}, true, true);
    auto video = add("video", {"mp4", "webm"}, false, true);
    // The priority of -1 has no rival here, as no other format in this test uses these extensions.
    // The suffix "tar.gz" is registered as one extension that contains a dot.
    auto raster = add("raster", {"png", "tar.gz"}, true, false, -1);

    EXPECT_EQ(registry.from_filename("anim.json", ImportExport::Import), lottie);
    // Several dots: a known double suffix first, otherwise the last one.
    EXPECT_EQ(registry.from_filename("anim.backup.json", ImportExport::Import), lottie);
    // Only the end of the name counts: the last suffix is "backup", which no format claims, and
    // the "json" before it is not tried.
    EXPECT_EQ(registry.from_filename("anim.json.backup", ImportExport::Import), nullptr);
    // "gz" alone is not registered, so this match can only come from the double suffix "tar.gz",
    // with "old.archive" left as the base name.
    EXPECT_EQ(registry.from_filename("old.archive.tar.gz", ImportExport::Import), raster);
    EXPECT_TRUE(lottie->can_handle_filename("logo.v2.json", ImportExport::Export));
    // Extensions are compared with case, so "JSON" does not find "json". Slugs behave the same way
    // below.
    EXPECT_EQ(registry.from_filename("ANIM.JSON", ImportExport::Import), nullptr);
    EXPECT_EQ(registry.from_filename("archive.tar.gz", ImportExport::Import), raster);
    EXPECT_EQ(registry.from_filename("noextension", ImportExport::Import), nullptr);

    EXPECT_EQ(registry.from_extension("mp4", ImportExport::Export), video);
    // The extension is known, but the format only saves. A lookup matches the direction as well as
    // the extension.
    EXPECT_EQ(registry.from_extension("mp4", ImportExport::Import), nullptr);
    EXPECT_EQ(registry.from_extension("png", ImportExport::Export), nullptr);
    // A value that is neither Import nor Export matches no format, even one that can do both.
    EXPECT_EQ(registry.from_extension("json", ImportExport::Direction(7)), nullptr);
    EXPECT_FALSE(lottie->can_handle(ImportExport::Direction(7)));

    EXPECT_EQ(registry.from_slug("video"), video);
    // A built-in clipboard serializer has the slug "raster" too. Formats and serializers are
    // looked up separately, so the two do not clash.
    EXPECT_EQ(registry.from_slug("raster"), raster);
    EXPECT_EQ(registry.from_slug("Video"), nullptr);
    EXPECT_TRUE(lottie->can_handle_filename("x/y/anim.json", ImportExport::Export));
    EXPECT_FALSE(video->can_handle_extension("mp4", ImportExport::Import));
}

TEST_F(RegistryTest, PriorityOrderAndTies)
{
    auto& registry = IoRegistry::instance();
    auto first = add("first", {"dup"}, true, true);
    auto second = add("second", {"dup"}, true, true);
    auto low = add("low", {"low"}, true, false, -2);
    auto high = add("high", {"dup"}, true, true, 5);

    // Three formats claim "dup". The one with priority 5 wins although it was registered last.
    EXPECT_EQ(registry.from_extension("dup", ImportExport::Import), high);
    IoRegistry::instance().unregister(high);
    // high was the last one added, so pop_back() removes exactly its pointer from the cleanup
    // list.
    added.pop_back();
    // With high gone, first and second tie at priority 0, and the earlier registration wins.
    EXPECT_EQ(registry.from_extension("dup", ImportExport::Import), first);
    EXPECT_EQ(registry.from_filename("a.dup", ImportExport::Export), first);

    // Equal priorities keep registration order; lower priorities come last.
    EXPECT_EQ(slugs(registry.importers()), (QStringList{"kelvane", "first", "second", "low"}));
    // low is absent because it cannot save; its priority plays no part in that.
    EXPECT_EQ(slugs(registry.exporters()), (QStringList{"kelvane", "first", "second"}));

    registry.unregister(second);
    added.erase(std::find(added.begin(), added.end(), second));
    // Removing an entry from the middle leaves the order of the others as it was.
    EXPECT_EQ(slugs(registry.importers()), (QStringList{"kelvane", "first", "low"}));
    EXPECT_EQ(registry.from_slug("second"), nullptr);
    // Unregistering what is not registered changes nothing.
    registry.unregister(second);
    (void)low;
}

TEST_F(RegistryTest, NameFilter)
{
    auto lottie = add("lottie", {"json"}, true, true);
    auto svg = add("SVG", {"svg", "svgz"}, true, true);
    auto none = add("none", {}, true, true);
    EXPECT_EQ(lottie->name_filter(), "Lottie Animation (*.json)");
    EXPECT_EQ(svg->name_filter(), "SVG (*.svg *.svgz)");
    // A format without extensions gives an empty filter, not a name followed by empty brackets.
    EXPECT_EQ(none->name_filter(), "");
}

TEST_F(RegistryTest, OpenAndSaveThroughDevicesAndMemory)
{
    auto format = add("fake", {"fake"}, true, true);
    model::Document document;
    model::Composition comp(&document);

    // In-memory save completes the declared options; stream save passes the map as it is.
    QSignalSpy completed(format, &ImportExport::completed);
    // The given level 7 is kept, the undeclared "extra" passes through, and the missing "pretty"
    // is added as false, so three entries reach the hook.
    QByteArray out = format->save(&comp, {{"level", 7}, {"extra", "x"}});
    EXPECT_EQ(out, "saved");
    EXPECT_EQ(format->seen, (QVariantMap{{"level", 7}, {"extra", "x"}, {"pretty", false}}));
    ASSERT_EQ(completed.size(), 1);
    EXPECT_TRUE(completed[0][0].toBool());

    QByteArray data;
    QBuffer buffer(&data);
    EXPECT_TRUE(format->save(buffer, "x.fake", &comp, {{"level", 2}}));
    // The same format gets one entry here: neither "pretty" nor any other default is added. A
    // caller of the stream save has to supply every option it relies on.
    EXPECT_EQ(format->seen, (QVariantMap{{"level", 2}}));
    EXPECT_EQ(data, "saved");

    EXPECT_TRUE(format->load(&document, "bytes"));
    EXPECT_EQ(format->read, "bytes");
    // Drops the signal of the successful load, so that the count below belongs to the null
    // document alone.
    completed.clear();
    // A null document is refused with false and without a completed signal, so a caller that waits
    // for the signal must check the return value as well.
    EXPECT_FALSE(format->load(nullptr, "bytes"));
    EXPECT_EQ(completed.size(), 0);
}

TEST_F(RegistryTest, FailuresReportWithoutCompleted)
{
    auto format = add("fake", {"fake"}, true, true);
    model::Document document;
    QSignalSpy completed(format, &ImportExport::completed);

    // A document without a composition saves nothing.
    QByteArray data;
    QBuffer buffer(&data);
    EXPECT_FALSE(format->save(buffer, "x.fake", &document, {}));
    // A device that cannot be opened.
    QFile missing(QStringLiteral("/nonexistent/folder/none.fake"));
    // The folder does not exist, so opening the device fails and no completed signal follows.
    EXPECT_FALSE(format->open(missing, missing.fileName(), &document, {}));
    EXPECT_EQ(completed.size(), 0);

    // A direction the format does not implement: false with completed(false).
    struct Plain : ImportExport
    {
        QString name() const override { return "plain"; }
        QString slug() const override { return "plain"; }
        QStringList extensions() const override { return {}; }
        bool can_open() const override { return true; }
        bool can_save() const override { return true; }
    } plain;
    QSignalSpy plain_completed(&plain, &ImportExport::completed);
    // Plain claims that it can open but does not override on_open, so the base class answers. This
    // failure does emit completed, unlike the two above.
    EXPECT_FALSE(plain.load(&document, "x"));
    ASSERT_EQ(plain_completed.size(), 1);
    EXPECT_FALSE(plain_completed[0][0].toBool());
}
