/*
 * Checks reading, editing and writing of GIMP palette files by ColorPalette, and the handling of
 * folders of them by ColorPaletteModel. Files written by the tests go into temporary folders,
 * while the tests on real palettes read the installed GIMP ones and skip when those are absent.
 * Results are mostly compared as raw file bytes or by loading the file again, so that what is on
 * disk is tested and not just the object in memory.
 */
#include "compat/color_widgets/color_palette.hpp"
#include "compat/color_widgets/color_palette_model.hpp"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace color_widgets;

namespace {

const QString gimp_palettes = QStringLiteral("/usr/share/gimp/2.0/palettes");

// A file that cannot be opened reads as empty, so comparing it with real contents fails instead of
// passing unnoticed.
QByteArray read_file(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failure therefore
// ends this helper, not the test calling it. The data is flushed when the QFile is destroyed on
// return.
void write_file(const QString& name, const QByteArray& data)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A folder that does not exist gives an empty list, which the caller takes as the sign to skip.
QStringList gimp_palette_files()
{
    QStringList files;
    for ( const QString& name : QDir(gimp_palettes).entryList({"*.gpl"}, QDir::Files, QDir::Name) )
        files.push_back(QDir(gimp_palettes).filePath(name));
    return files;
}

} // namespace

TEST(ColorPalette, GimpPalettesLoadAndSaveBackIdentically)
{
    QStringList files = gimp_palette_files();
    if ( files.isEmpty() )
        GTEST_SKIP() << "gimp-data is not installed (tools/packages/color-widgets.txt lists it)";
    QTemporaryDir dir;
    for ( const QString& file : files )
    {
        ColorPalette palette;
        ASSERT_TRUE(palette.load(file)) << palette.errorString().toStdString();
        QByteArray original = read_file(file);
        // Counts colours independently of the parser: a line is one if its first character after
        // trimming is a digit, as in " 10  20  30", which leaves out the header, the Name and
        // Columns lines and the # comments.
        int colour_lines = 0;
        for ( const QByteArray& line : original.split('\n') )
            if ( !line.trimmed().isEmpty() && QChar(line.trimmed().front()).isDigit() )
                colour_lines++;
        EXPECT_EQ(palette.count(), colour_lines) << file.toStdString();
        EXPECT_FALSE(palette.name().isEmpty());
        // Loading sets the name and the colours but must not count as an edit.
        EXPECT_FALSE(palette.dirty());

        QString copy = dir.filePath("copy.gpl");
        ASSERT_TRUE(palette.save(copy));
        // Compares bytes, so spacing, comments and line ends have to survive as well as the
        // colours.
        EXPECT_EQ(read_file(copy), original) << file.toStdString();
    }
}

TEST(ColorPalette, ReadsNamesColumnsAndCommentsOfARealPalette)
{
    ColorPalette palette;
    if ( !QFile::exists(gimp_palettes + "/Tango.gpl") )
        GTEST_SKIP() << "gimp-data is not installed";
    ASSERT_TRUE(palette.load(gimp_palettes + "/Tango.gpl"));
    EXPECT_EQ(palette.name(), "Tango Icon Theme");
    EXPECT_EQ(palette.columns(), 3);
    EXPECT_EQ(palette.colorAt(0), QColor(252, 233, 79));
    EXPECT_EQ(palette.nameAt(0), "Butter 1");

    // Names padded with tabs and spaces in the file come out bare.
    ASSERT_TRUE(palette.load(gimp_palettes + "/Blues.gpl"));
    for ( int i = 0; i < palette.count(); i++ )
        EXPECT_EQ(palette.nameAt(i), palette.nameAt(i).trimmed());
}

TEST(ColorPalette, EditedEntriesAreWrittenAfreshAndTranslucentColorsSurvive)
{
    QTemporaryDir dir;
    QString file = dir.filePath("edited.gpl");
    // The first colour line has unusual spacing and the second has no name, so that kept and
    // rewritten lines can be told apart after saving.
    write_file(file, "GIMP Palette\nName: Mine\n#\n#kept\n  1   2   3\t\t first\n 10  20  30\n");
    ColorPalette palette;
    ASSERT_TRUE(palette.load(file));
    // Each # line gives one comment line: the bare one is empty and the next is "kept".
    EXPECT_EQ(palette.comment(), "\nkept");
    EXPECT_EQ(palette.nameAt(0), "first");
    EXPECT_EQ(palette.nameAt(1), "");

    // Both spies start after the load, so they count only the edits below.
    QSignalSpy changed(&palette, &ColorPalette::colorChanged);
    QSignalSpy added(&palette, &ColorPalette::colorAdded);
    palette.setColorAt(1, QColor(200, 100, 0), "second");
    palette.appendColor(QColor(255, 0, 0, 128), "glass");
    palette.setColumns(4);
    EXPECT_TRUE(palette.dirty());
    // Colour and name change in one call and give one signal.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(added.size(), 1);
    // Without a name, the palette is saved to the file it was loaded from.
    ASSERT_TRUE(palette.save());
    EXPECT_FALSE(palette.dirty());
    // The untouched first colour keeps its tabs and spaces. Rewritten ones have numbers padded to
    // three places and a tab before the name, and the translucent one gets its alpha, 128, as a
    // fourth number. Columns appears because setColumns gave it a value.
    EXPECT_EQ(read_file(file),
              "GIMP Palette\nName: Mine\nColumns: 4\n#\n#kept\n  1   2   3\t\t first\n"
              "200 100   0\tsecond\n255   0   0 128\tglass\n");

    ColorPalette again = ColorPalette::fromFile(file);
    EXPECT_EQ(again.colors(), palette.colors());
    EXPECT_EQ(again.colorAt(2).alpha(), 128);
}

TEST(ColorPalette, BrokenFilesAreRefusedWithAReason)
{
    struct Case
    {
        const char* what;
        QByteArray content;
    };
    // Each entry breaks one thing: the header, the range or form of a colour, or the column count.
    // The binary one passes its length, 13 bytes of header line and 4 more, so the array does not
    // depend on finding a terminator.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"no header", "Name: X\n1 2 3\n"},
        {"other header", "JASC-PAL\n0100\n"},
        {"value above 255", "GIMP Palette\nName: X\n256 0 0\tred\n"},
        {"not a colour", "GIMP Palette\nName: X\nred green blue\n"},
        {"bad columns", "GIMP Palette\nName: X\nColumns: many\n"},
        {"binary", QByteArray("GIMP Palette\n\x01\x02\xff\xfe", 17)},
    };
    QTemporaryDir dir;
    for ( const auto& c : cases )
    {
        QString file = dir.filePath("broken.gpl");
        write_file(file, c.content);
        // Starts with a colour in it, so the count of 0 below shows that a failed load also drops
        // the old contents.
        ColorPalette palette({{Qt::red, "old"}}, "old");
        EXPECT_FALSE(palette.load(file)) << c.what;
        EXPECT_FALSE(palette.errorString().isEmpty()) << c.what;
        EXPECT_EQ(palette.count(), 0) << c.what;
    }
    ColorPalette palette;
    EXPECT_FALSE(palette.load(dir.filePath("missing.gpl")));
}

TEST(ColorPalette, CopiesCarryContentsNotConnections)
{
    ColorPalette original({{Qt::red, "r"}, {Qt::green, "g"}}, "Two", 2);
    QSignalSpy spy(&original, &ColorPalette::colorAdded);
    ColorPalette copy(original);
    // Changes the copy only; the spy on the original would catch a signal passed between the two.
    copy.appendColor(Qt::blue);
    EXPECT_EQ(spy.size(), 0);
    EXPECT_EQ(original.count(), 2);
    EXPECT_EQ(copy.count(), 3);
    EXPECT_EQ(copy.name(), "Two");
    EXPECT_EQ(copy.columns(), 2);
}

TEST(ColorPaletteModel, LoadsFoldersAndSavesIntoTheSaveFolderOnly)
{
    QTemporaryDir system_dir, save_dir;
    // Written in the order b, a, so that finding Alpha in row 0 shows the model sorts what it
    // loads.
    write_file(system_dir.filePath("b.gpl"), "GIMP Palette\nName: Beta\n  0   0 255\tblue\n");
    write_file(system_dir.filePath("a.gpl"), "GIMP Palette\nName: Alpha\n255   0   0\tred\n");
    write_file(system_dir.filePath("bad.gpl"), "not a palette\n");
    QByteArray system_beta = read_file(system_dir.filePath("b.gpl"));

    ColorPaletteModel model;
    model.setSearchPaths({system_dir.path()});
    // The test does not create this subfolder, so the first save has to.
    model.setSavePath(save_dir.path() + "/palettes");
    model.load();
    ASSERT_EQ(model.rowCount(), 2) << "the broken file is left out";
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Alpha");
    EXPECT_EQ(model.palette(1).name(), "Beta");
    // A row out of range gives an empty palette.
    EXPECT_EQ(model.palette(5).count(), 0);

    // Changing an installed palette writes a copy into the save folder, never over the original.
    ColorPalette changed = model.palette(1);
    // This is a separate object, so the model sees the new colour only through updatePalette.
    changed.appendColor(Qt::white, "white");
    ASSERT_TRUE(model.updatePalette(1, changed, true));
    EXPECT_EQ(read_file(system_dir.filePath("b.gpl")), system_beta);
    QString copy = model.palette(1).fileName();
    EXPECT_TRUE(copy.startsWith(save_dir.path() + "/palettes/")) << copy.toStdString();

    // A second update of that row goes to the same file.
    changed.appendColor(Qt::black, "black");
    // The local palette was taken before the first update, so the model has to remember that the
    // row now belongs to the copy.
    ASSERT_TRUE(model.updatePalette(1, changed, true));
    EXPECT_EQ(model.palette(1).fileName(), copy);
    // The original blue, then white and black.
    EXPECT_EQ(ColorPalette::fromFile(copy).count(), 3);

    ASSERT_TRUE(model.addPalette(ColorPalette({{Qt::gray, "grey"}}, "Gamma"), true));
    ASSERT_EQ(model.count(), 3);

    // Reloading finds both folders; the saved copy of Beta sits beside the original.
    model.load();
    // Alpha, Beta, the saved copy of Beta and Gamma. Only the system folder is a search path, so
    // load() must read the save folder too.
    EXPECT_EQ(model.count(), 4);
    EXPECT_GE(model.indexFromFile(copy), 0);
    int gamma = model.indexFromFile(save_dir.path() + "/palettes/Gamma.gpl");
    ASSERT_GE(gamma, 0);
    EXPECT_EQ(model.palette(gamma).colorAt(0), QColor(Qt::gray));

    ASSERT_TRUE(model.removePalette(gamma));
    EXPECT_FALSE(QFile::exists(save_dir.path() + "/palettes/Gamma.gpl"));
    // Looked up after Gamma is gone, since removing a row can shift the others.
    int alpha = model.indexFromFile(system_dir.filePath("a.gpl"));
    ASSERT_TRUE(model.removePalette(alpha));
    EXPECT_TRUE(QFile::exists(system_dir.filePath("a.gpl")))
        << "files outside the save folder stay";
}

TEST(ColorPaletteModel, PaletteNamesBecomeSafeFileNames)
{
    struct Case
    {
        QString name;
        QString file;
    };
    // Dots and slashes each become an underscore, so the two "../" of the second name give six. A
    // name with nothing else left gets "palette" in front, and an empty one becomes just that. The
    // last entry repeats the first and needs the number 2, so the order matters and all must share
    // one folder.
    const std::vector<Case> cases = {
        {"Plain Name", "Plain Name.gpl"},
        {"../../etc/passwd", "______etc_passwd.gpl"},
        {"..", "palette__.gpl"},
        {"a/b\\c", "a_b_c.gpl"},
        {"", "palette.gpl"},
        {"Plain Name", "Plain Name_2.gpl"},
    };
    QTemporaryDir dir;
    ColorPaletteModel model;
    model.setSavePath(dir.path());
    for ( const auto& c : cases )
    {
        ASSERT_TRUE(model.addPalette(ColorPalette({{Qt::red, {}}}, c.name), true))
            << c.name.toStdString();
        // The palette just added is expected in the last row.
        EXPECT_EQ(model.palette(model.count() - 1).fileName(), dir.filePath(c.file))
            << c.name.toStdString();
        EXPECT_EQ(ColorPalette::fromFile(dir.filePath(c.file)).count(), 1);
    }
    // One file for each case: a name that overwrote another's file, or led out of the folder,
    // would make the count too small.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), int(cases.size()));
}
