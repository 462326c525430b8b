/*
 * Tests templates singly and as the shared list that loads them from the data folders. A global
 * environment writes sample files into the user and shared folders before the first test, because
 * the list is loaded once and then kept for the run. Later tests save more templates into the same
 * user folder, so checks on the list look at known file names or at differences in size rather
 * than at totals. Single templates are read from a temporary folder instead and do not touch the
 * list.
 */
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "document_fixture.hpp"
#include "editor/app/application.hpp"
#include "editor/gui/dialogs/document_templates.hpp"

using namespace kelvane;
using kelvane::gui::settings::DocumentTemplate;
using kelvane::gui::settings::DocumentTemplates;
using kelvane::gui::test::make_document;
using kelvane::gui::test::write_native;

namespace {

// The user's folder comes first in the list of data paths and the shared one second; value() gives
// an empty string if the list is shorter. The application object must exist by then.
QString user_folder()
{
    return app::Application::instance()->data_paths_unchecked("templates").value(0);
}

QString shared_folder()
{
    return app::Application::instance()->data_paths_unchecked("templates").value(1);
}

/// Template files in both data roots, written before the list is first loaded.
class TemplateFiles : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // If both roots were the same folder, the test of which Zebra wins would prove nothing.
        ASSERT_NE(user_folder(), shared_folder());
        QDir().mkpath(user_folder());
        QDir().mkpath(shared_folder());
        ASSERT_TRUE(
            write_native(make_document("Zebra", 800, 600).get(), user_folder() + "/zebra.deru"));
        // The odd extension is deliberate: this file must load all the same.
        ASSERT_TRUE(write_native(make_document("Apple", 1920, 1080).get(),
                                 user_folder() + "/apple.anything"));
        ASSERT_TRUE(write_native(make_document("apple", 512, 512, 30).get(),
                                 shared_folder() + "/lower.deru"));
        // Same long name as the user's Zebra: the earlier data root wins.
        ASSERT_TRUE(
            write_native(make_document("Zebra", 800, 600).get(), shared_folder() + "/zebra2.deru"));
        QFile junk(shared_folder() + "/notes.txt");
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a document");
    }
};

// Registered during static initialisation, so it is in place before main runs the tests.
// GoogleTest takes ownership and deletes it, hence the plain new.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new TemplateFiles);

TEST(DocumentTemplate, AspectRatioAndNames)
{
    struct Case
    {
        QSize size;
        QString ratio;
    };
    // Sizes are reduced to lowest terms: 1920 by 1080 divided by 120 gives 16:9, and 800 by 600
    // divided by 200 gives 4:3. A zero or negative side has no ratio.
    for ( const auto& c : std::vector<Case>{{{512, 512}, "1:1"},
                                            {{1920, 1080}, "16:9"},
                                            {{800, 600}, "4:3"},
                                            {{0, 512}, ""},
                                            {{-1, -1}, ""}} )
        EXPECT_EQ(DocumentTemplate::aspect_ratio(c.size), c.ratio);
    EXPECT_TRUE(DocumentTemplate::aspect_ratio(QSize(0, 5)).isNull());

    EXPECT_EQ(DocumentTemplate::name_template(nullptr), "%1");
    auto banner = make_document("Banner", 1920, 1080, 60);
    auto* comp = banner->assets()->compositions()->values[0];
    // Size, ratio and rate are filled in while %5 stays open for the name; arg replaces the lowest
    // numbered marker left, so "B" lands there.
    EXPECT_EQ(DocumentTemplate::name_template(comp), "%5 - 1920x1080 16:9 60fps");
    comp->fps.set(12.5f);
    EXPECT_EQ(DocumentTemplate::name_template(comp).arg("B"), "B - 1920x1080 16:9 12.5fps");
}

class TemplateFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Saves the document and reads it back as a template, so the values under test have passed
    // through a real file. The checks are EXPECT because ASSERT needs a function that returns
    // void.
    DocumentTemplate from(std::unique_ptr<model::Document> document, const QString& file)
    {
        EXPECT_TRUE(write_native(document.get(), dir.filePath(file)));
        bool ok = false;
        DocumentTemplate templ(dir.filePath(file), &ok);
        EXPECT_TRUE(ok);
        return templ;
    }
};

TEST_F(TemplateFileTest, DerivedValuesAndOrder)
{
    DocumentTemplate narrow = from(make_document("Name", 0, 512, 60, 10, 70), "zero.deru");
    // The model refuses a width of 0, so the composition keeps its default.
    EXPECT_EQ(narrow.duration(), 60);
    EXPECT_EQ(narrow.fps(), 60.f);

    DocumentTemplate wide = from(make_document("Same", 1920, 1080, 30), "wide.deru");
    DocumentTemplate slow = from(make_document("Same", 800, 600, 24), "slow.deru");
    DocumentTemplate fast = from(make_document("Same", 800, 600, 50), "fast.deru");
    // With equal names, 1920 by 1080 comes before 800 by 600, and at equal size 50 fps comes
    // before 24.
    EXPECT_TRUE(wide < slow);
    EXPECT_TRUE(fast < slow);
    EXPECT_FALSE(slow < fast);

    DocumentTemplate apple = from(make_document("Apple"), "a.deru");
    DocumentTemplate zebra = from(make_document("Zebra"), "z.deru");
    DocumentTemplate lower = from(make_document("apple"), "l.deru");
    // Names compare by character code, so capitals come first: Apple, Zebra, apple.
    EXPECT_TRUE(apple < zebra);
    EXPECT_TRUE(zebra < lower);
    EXPECT_EQ(wide.long_name(), "Same - 1920x1080 16:9 30fps");
    EXPECT_EQ(wide.aspect_ratio(), "16:9");
    EXPECT_EQ(wide.size(), QSize(1920, 1080));

    // Starts as true so that the check proves the constructor clears it on failure.
    bool ok = true;
    DocumentTemplate missing(dir.filePath("missing.deru"), &ok);
    EXPECT_FALSE(ok);
    // An unreadable file still gives a usable object with fallback values; a size of -1 by -1
    // marks that there is no composition.
    EXPECT_EQ(missing.name(), "Unnamed");
    EXPECT_EQ(missing.long_name(), "Unnamed");
    EXPECT_EQ(missing.size(), QSize(-1, -1));
    EXPECT_EQ(missing.fps(), 60.f);
    EXPECT_EQ(missing.duration(), 0);
    EXPECT_TRUE(missing.aspect_ratio().isEmpty());
}

TEST_F(TemplateFileTest, CreateGivesFreshUuidsAndUniqueNames)
{
    DocumentTemplate templ = from(make_document("Intro"), "intro.deru");
    bool ok = false;
    auto created = templ.create(&ok);
    ASSERT_TRUE(ok);
    auto* original = templ.main_comp();
    auto* copy = created->assets()->compositions()->values[0];
    // Both the composition and the asset list need new ids, or documents made from one template
    // would share them.
    EXPECT_NE(copy->uuid.get(), original->uuid.get());
    EXPECT_NE(created->assets()->uuid.get(), templ.document()->assets()->uuid.get());
    EXPECT_FALSE(copy->name.get().isEmpty());
    EXPECT_EQ(copy->width.get(), 512);

    DocumentTemplate gone(dir.filePath("gone.deru"), &ok);
    // Failure shows in ok and not in the pointer: a document is returned even for a missing file,
    // which is why StartupDialog::create tests ok.
    EXPECT_TRUE(gone.create(&ok) != nullptr);
    EXPECT_FALSE(ok);
}

TEST(DocumentTemplates, LoadsDataFoldersOnceSortedWithoutRepeats)
{
    const auto& templates = DocumentTemplates::instance().templates();
    // Only the files written above count: tests that ran before may have saved more.
    const QStringList written{"zebra.deru", "apple.anything", "lower.deru", "zebra2.deru",
                              "notes.txt"};
    QStringList names;
    for ( const auto& templ : templates )
        if ( written.contains(QFileInfo(templ.filename()).fileName()) )
            names.push_back(templ.name());
    // Files of any extension are read; text files are skipped; the shared Zebra is hidden.
    EXPECT_EQ(names, (QStringList{"Apple", "Zebra", "apple"}));
    // This count covers the whole list, so a second Zebra from whatever file would show up; the
    // one left must come from the user's folder.
    int zebras = 0;
    for ( const auto& templ : templates )
        if ( templ.name() == "Zebra" )
        {
            ++zebras;
            EXPECT_TRUE(templ.filename().startsWith(user_folder()));
        }
    EXPECT_EQ(zebras, 1);
}

TEST(DocumentTemplates, SaveAsTemplateNumbersNamesAndNeverOverwrites)
{
    auto& templates = DocumentTemplates::instance();
    // A spy would copy the list, which templates refuse: count with a plain connection.
    int loaded = 0;
    // Ends the connection when the test returns. It is declared after the counter and so destroyed
    // before it, and the lambda cannot touch a dead variable.
    QObject context;
    QObject::connect(&templates, &DocumentTemplates::loaded, &context, [&] { ++loaded; });
    // Earlier tests and the environment have filled the list already, so the check below compares
    // against this size.
    size_t before = templates.templates().size();

    auto banner = make_document("My Banner!", 640, 480, 25);
    ASSERT_TRUE(templates.save_as_template(banner.get()));
    ASSERT_TRUE(templates.save_as_template(banner.get()));
    ASSERT_TRUE(templates.save_as_template(banner.get()));
    // Another name that sanitises to the same file, and one of another size.
    auto question = make_document("My Banner?", 640, 480, 25);
    ASSERT_TRUE(templates.save_as_template(question.get()));
    auto bigger = make_document("My Banner!", 1280, 960, 25);
    ASSERT_TRUE(templates.save_as_template(bigger.get()));
    auto unnamed = make_document("");
    ASSERT_TRUE(templates.save_as_template(unnamed.get()));

    QDir folder(user_folder());
    // The space and the punctuation become underscores, and a taken name gets a number. The three
    // saves of the first banner give no number, 1 and 2, the question mark banner gets 3, the
    // bigger one 4, and the empty name falls back to Template.
    for ( QString file : {"My_Banner_.deru", "My_Banner__1.deru", "My_Banner__2.deru",
                          "My_Banner__3.deru", "My_Banner__4.deru", "Template.deru"} )
        EXPECT_TRUE(folder.exists(file)) << file.toStdString();
    // Saving must leave the name in the open document as it was.
    EXPECT_EQ(banner->assets()->compositions()->values[0]->name.get(), "My Banner!");

    bool ok = false;
    DocumentTemplate first(folder.filePath("My_Banner_.deru"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(first.name(), "My Banner!");
    EXPECT_EQ(first.size(), QSize(640, 480));
    DocumentTemplate third(folder.filePath("My_Banner__3.deru"), &ok);
    // Only the file name is sanitised; the name stored inside keeps its question mark.
    EXPECT_EQ(third.name(), "My Banner?");

    // Six saves, six signals: the list is announced anew after each one.
    EXPECT_EQ(loaded, 6);
    EXPECT_EQ(templates.templates().size(), before + 6);
    EXPECT_TRUE(std::is_sorted(templates.templates().begin(), templates.templates().end()));

    // A document without compositions has nothing to save, so the call fails and sends no signal.
    model::Document empty;
    EXPECT_FALSE(templates.save_as_template(&empty));
    EXPECT_EQ(loaded, 6);
}

TEST(DocumentTemplates, ActionsAskForTheirTemplate)
{
    auto& templates = DocumentTemplates::instance();
    ASSERT_FALSE(templates.templates().empty());
    const DocumentTemplate& templ = templates.templates().front();
    QObject parent;
    QAction* action = templates.create_action(templ, &parent);
    EXPECT_EQ(action->text(), templ.long_name());
    const DocumentTemplate* asked = nullptr;
    QObject::connect(&templates, &DocumentTemplates::create_from, &parent,
                     [&](const DocumentTemplate& t) { asked = &t; });
    action->trigger();
    // Compares addresses: the signal must pass the element of the list itself. The reference holds
    // as long as the list is not reloaded in between.
    EXPECT_EQ(asked, &templ);
}

} // namespace
