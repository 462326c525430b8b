// The program never loses a file through its command line: not on a full disk, not when the
// output names the input, and not when the output is a FIFO or a device.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "cli_fixture.hpp"
#include "tests/support/png_bytes.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"

namespace kelvane::gui::test {

namespace {

const QString same_as_input = "' is the input '";
const QString too_long = "Output name is too long";

/// A name of file in the working folder past the longest the system takes whole.
QString too_long_name(const QString& file)
{
    QString name;
    while ( name.size() <= 4096 )
        name += "./";
    return name + file;
}

QByteArray read(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

mode_t file_type(const QString& path)
{
    struct stat info;
    if ( ::lstat(QFile::encodeName(path).constData(), &info) != 0 )
        return 0;
    return info.st_mode & S_IFMT;
}

const QByteArray small_svg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"48\">"
    "<rect x=\"4\" y=\"4\" width=\"20\" height=\"20\" fill=\"red\"/></svg>\n";

/// Letters that do not compress away, so the compressed exports are large too.
QString noise(QRandomGenerator& random, int size)
{
    QString text(size, QChar());
    for ( QChar& c : text )
        c = QChar('a' + random.bounded(26));
    return text;
}

/// A document whose every export is far larger than 64 KiB: many layers with long names.
void write_big_document(const QString& path)
{
    QRandomGenerator random(48);
    model::Document document;
    model::Composition* comp = document.assets()->add_comp_no_undo();
    comp->width.set(512);
    comp->height.set(512);
    comp->animation->last_frame.set(60);
    for ( int i = 0; i < 120; ++i )
    {
        auto layer = static_cast<model::Layer*>(
            comp->shapes.insert(std::make_unique<model::Layer>(&document), -1));
        layer->name.set(QStringLiteral("layer %1 ").arg(i) + noise(random, 1000));
        layer->animation->last_frame.set(60);
        auto fill = static_cast<model::Fill*>(
            layer->shapes.insert(std::make_unique<model::Fill>(&document), -1));
        fill->color.set(QColor::fromHsv(i * 3, 200, 200));
        auto rect = static_cast<model::Rect*>(
            layer->shapes.insert(std::make_unique<model::Rect>(&document), -1));
        rect->name.set(QStringLiteral("box %1 ").arg(i) + noise(random, 1000));
        rect->size.set(QSizeF(10 + i, 20 + i));
        rect->position.set_keyframe(0, QPointF(i, i));
        rect->position.set_keyframe(60, QPointF(500 - i, 400 - i));
    }
    ASSERT_TRUE(io::save_file(io::IoRegistry::instance().from_slug("kelvane"), path, comp, {}));
}

/// A small tmpfs mounted for the test and gone with it; not mounted when the system does not
/// let this process mount.
class SmallDisk
{
public:
    explicit SmallDisk(const QString& path) : path(path)
    {
        QDir().mkpath(path);
        mounted =
            ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        if ( mounted )
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }

    QString path;
    bool mounted = false;
};

/// Runs each command line at once and expects each refused for writing over an input.
void expect_refused_as_inputs(Sandbox& box, const std::vector<QStringList>& runs)
{
    std::vector<Sandbox::Command> commands;
    for ( const QStringList& args : runs )
        commands.push_back({{}, args});
    std::vector<RunResult> results = box.run_all(commands);
    for ( std::size_t i = 0; i < runs.size(); ++i )
    {
        SCOPED_TRACE(runs[i].join(' ').toStdString());
        EXPECT_EQ(results[i].exit_code, 1) << results[i].err.toStdString();
        EXPECT_TRUE(results[i].err.contains(same_as_input)) << results[i].err.toStdString();
    }
}

} // namespace

// An export that does not fit leaves the old file as it was, and nothing else, on the disk,
// and says so with a non-zero exit status: for every writer, whatever it does with the counts.
TEST(SafeOutput, AFullDiskKeepsTheOldFile)
{
    Sandbox box;
    write_big_document(box.path("big.deru"));
    SmallDisk disk(box.path("disk"));
    if ( !disk.mounted )
        GTEST_SKIP() << "this process may not mount a tmpfs";

    const QStringList outputs = {"old.json", "old.riv",  "old.svg",
                                 "old.svgz", "old.deru", "old.xml"};
    // Each export alone is far larger than the whole disk.
    std::vector<Sandbox::Command> roomy;
    for ( const QString& name : outputs )
        roomy.push_back({{}, {"big.deru", "-o", box.path(name)}});
    std::vector<RunResult> sizes = box.run_all(roomy);
    for ( std::size_t i = 0; i < std::size_t(outputs.size()); ++i )
    {
        ASSERT_EQ(sizes[i].exit_code, 0) << outputs[i].toStdString() << sizes[i].err.toStdString();
        ASSERT_GT(QFileInfo(box.path(outputs[i])).size(), 64 * 1024) << outputs[i].toStdString();
    }

    std::vector<Sandbox::Command> full;
    for ( const QString& name : outputs )
    {
        write(disk.path + "/" + name, "old " + name.toUtf8());
        full.push_back({{}, {"big.deru", "-o", disk.path + "/" + name}});
    }
    // One at a time: each export fills the disk by itself.
    std::vector<RunResult> results = box.run_all(full, 1);
    for ( std::size_t i = 0; i < std::size_t(outputs.size()); ++i )
    {
        SCOPED_TRACE(outputs[i].toStdString());
        EXPECT_EQ(results[i].exit_code, 1) << results[i].err.toStdString();
        EXPECT_FALSE(results[i].err.isEmpty());
        EXPECT_EQ(read(disk.path + "/" + outputs[i]), "old " + outputs[i].toUtf8());
    }
    QStringList left = QDir(disk.path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList expected = outputs;
    expected.sort();
    EXPECT_EQ(left, expected);
}

// A frame small enough to wait whole in the file's buffer meets the full disk only as it is
// flushed: the old file stays all the same, and the render fails.
TEST(SafeOutput, ARenderOnAFullDiskKeepsTheOldFile)
{
    Sandbox box;
    write(box.path("small.svg"), small_svg);
    SmallDisk disk(box.path("disk"));
    if ( !disk.mounted )
        GTEST_SKIP() << "this process may not mount a tmpfs";
    const QStringList frames = {"old.png", "old.bmp"};
    for ( const QString& name : frames )
        write(disk.path + "/" + name, "old " + name.toUtf8());
    {
        QFile filler(disk.path + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while ( filler.write(block) == block.size() )
            ;
    }

    for ( const QString& name : frames )
    {
        SCOPED_TRACE(name.toStdString());
        RunResult result = box.run({"small.svg", "-r", disk.path + "/" + name});
        EXPECT_EQ(result.exit_code, 1) << result.err.toStdString();
        EXPECT_FALSE(result.err.isEmpty());
        EXPECT_EQ(read(disk.path + "/" + name), "old " + name.toUtf8());
    }
    EXPECT_EQ(QDir(disk.path).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"filler", "old.bmp", "old.png"}));
}

// A file that was not there appears complete, with the permissions of any new file, or not at
// all: a failed export leaves neither it nor its temporary file.
TEST(SafeOutput, ANewFileAppearsWholeOrNotAtAll)
{
    Sandbox box;
    write_big_document(box.path("big.deru"));
    write(box.path("small.svg"), small_svg);
    SmallDisk disk(box.path("disk"));
    if ( !disk.mounted )
        GTEST_SKIP() << "this process may not mount a tmpfs";

    const QStringList outputs = {"new.json", "new.svg", "new.deru", "new.xml"};
    std::vector<Sandbox::Command> full;
    for ( const QString& name : outputs )
        full.push_back({{}, {"big.deru", "-o", disk.path + "/" + name}});
    std::vector<RunResult> results = box.run_all(full, 1);
    for ( std::size_t i = 0; i < results.size(); ++i )
        EXPECT_EQ(results[i].exit_code, 1)
            << outputs[int(i)].toStdString() << results[i].err.toStdString();
    EXPECT_EQ(QDir(disk.path).entryList(QDir::Files | QDir::Hidden), QStringList());

    RunResult fits =
        box.run({"small.svg", "-o", disk.path + "/fits.json", "-r", disk.path + "/fits.png"});
    ASSERT_EQ(fits.exit_code, 0) << fits.err.toStdString();
    EXPECT_EQ(QDir(disk.path).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"fits.json", "fits.png"}));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for ( const char* name : {"/fits.json", "/fits.png"} )
    {
        struct stat info;
        ASSERT_EQ(::stat(QFile::encodeName(disk.path + name).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << name;
    }
}

// The input is never written over, whatever name the output gives it.
TEST(SafeOutput, TheOutputCannotBeTheInput)
{
    Sandbox box;
    write(box.path("in.svg"), small_svg);
    QDir(box.path("")).mkdir("sub");
    ASSERT_EQ(::link(QFile::encodeName(box.path("in.svg")).constData(),
                     QFile::encodeName(box.path("hard.svg")).constData()),
              0);
    ASSERT_TRUE(QFile::link(box.path("in.svg"), box.path("soft.svg")));
    // A name that begins with "file:" is a name like any other to the editor.
    write(box.path("file:only.svg"), small_svg);

    const std::vector<QStringList> runs = {
        {"in.svg", "-o", "in.svg"},
        {"in.svg", "-o", "./in.svg"},
        {"in.svg", "-o", "sub/../in.svg"},
        {"in.svg", "-o", box.path("in.svg")},
        {"in.svg", "-o", "hard.svg"},
        {"in.svg", "-o", "soft.svg"},
        {"soft.svg", "-o", "in.svg"},
        {"in.svg", "-r", "in.svg"},
        {"in.svg", "-r", "./in.svg", "--render-format", "svg"},
        {"file:only.svg", "-o", "file:only.svg"},
    };
    expect_refused_as_inputs(box, runs);
    EXPECT_EQ(read(box.path("in.svg")), small_svg);
    EXPECT_EQ(read(box.path("file:only.svg")), small_svg);
    EXPECT_EQ(file_type(box.path("soft.svg")), mode_t(S_IFLNK));

    // A name too long to be opened whole would reach another file than the one asked for.
    for ( const QStringList& args : {QStringList{"in.svg", "-o", too_long_name("new.svg")},
                                     QStringList{"in.svg", "-r", too_long_name("new.png")}} )
    {
        SCOPED_TRACE(args[1].toStdString());
        RunResult r = box.run(args);
        EXPECT_EQ(r.exit_code, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(too_long)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(box.path("new.svg")));
    EXPECT_FALSE(QFileInfo::exists(box.path("new.png")));

    // Another file of the same content is a different file.
    write(box.path("copy.svg"), small_svg);
    RunResult copy = box.run({"in.svg", "-o", "copy.svg"});
    EXPECT_EQ(copy.exit_code, 0) << copy.err.toStdString();
}

// An image the input links to is read by the run as the input is: no output writes over it,
// whatever name reaches it. So is a linked drawing, drawn into the document as pixels, and
// the picture that drawing links to in turn.
TEST(SafeOutput, NoOutputIsAnImageTheInputLinksTo)
{
    Sandbox box;
    const QByteArray picture = kelvane::test::png_bytes(Qt::green, 8, 6);
    write(box.path("pic.png"), picture);
    write(box.path("inner.png"), picture);
    const QByteArray drawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" "
                               "height=\"6\"><image href=\"inner.png\" width=\"8\" "
                               "height=\"6\"/></svg>";
    write(box.path("other.svg"), drawing);
    write(box.path("in.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" "
                              "height=\"30\"><image href=\"pic.png\" width=\"8\" "
                              "height=\"6\"/><image href=\"other.svg\" x=\"10\" width=\"8\" "
                              "height=\"6\"/></svg>");
    QDir(box.path("")).mkdir("sub");
    ASSERT_TRUE(QFile::link(box.path("pic.png"), box.path("link.png")));

    const std::vector<QStringList> runs = {
        {"in.svg", "-r", "pic.png"},
        {"in.svg", "-r", "sub/../pic.png"},
        {"in.svg", "-r", "link.png"},
        {"in.svg", "-o", "pic.png"},
        {"in.svg", "-o", "link.png", "-f", "svg"},
        {"in.svg", "-r", "other.svg"},
        {"in.svg", "-o", "other.svg"},
        {"in.svg", "-r", "inner.png"},
    };
    expect_refused_as_inputs(box, runs);
    EXPECT_EQ(read(box.path("pic.png")), picture);
    EXPECT_EQ(read(box.path("other.svg")), drawing);
    EXPECT_EQ(read(box.path("inner.png")), picture);
    EXPECT_EQ(file_type(box.path("link.png")), mode_t(S_IFLNK));
}

// A render never takes the place of the export of the same run: one frame is refused before
// anything is written, and a frame among all of them leaves the export as it was written.
TEST(SafeOutput, ARenderNeverTakesTheExportsPlace)
{
    Sandbox box;
    write(box.path("in.svg"), small_svg);
    RunResult one = box.run({"in.svg", "-o", "out.svg", "-r", "./out.svg"});
    EXPECT_EQ(one.exit_code, 1) << one.err.toStdString();
    EXPECT_TRUE(one.err.contains("of this run: not written twice")) << one.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(box.path("out.svg")));

    RunResult probe = box.run({"in.svg", "-r", "probe/f.svg", "--frame", "all"});
    ASSERT_EQ(probe.exit_code, 0) << probe.err.toStdString();
    const QStringList names = QDir(box.path("probe")).entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 3);
    QDir(box.path("")).mkdir("out");
    // The export is Lottie under the name of a frame, which would be SVG.
    RunResult all = box.run(
        {"in.svg", "-o", "out/" + names[1], "-f", "lottie", "-r", "out/f.svg", "--frame", "all"});
    EXPECT_EQ(all.exit_code, 1) << all.err.toStdString();
    EXPECT_EQ(all.err.count("of this run: not written twice"), 1) << all.err.toStdString();
    EXPECT_TRUE(read(box.path("out/" + names[1])).startsWith("{\"v\""));
    EXPECT_TRUE(read(box.path("out/" + names[2])).startsWith("<svg"));
}

// Rendering every frame, a frame whose name is already a link to the input (hard or
// symbolic) is refused and the input kept; the frames around it are written.
TEST(SafeOutput, NoFrameOfARenderIsTheInput)
{
    Sandbox box;
    write(box.path("in.svg"), small_svg);
    RunResult probe = box.run({"in.svg", "-r", "probe/f.png", "--frame", "all"});
    ASSERT_EQ(probe.exit_code, 0) << probe.err.toStdString();
    const QStringList names = QDir(box.path("probe")).entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 2);

    QDir(box.path("")).mkdir("out");
    ASSERT_TRUE(QFile::link(box.path("in.svg"), box.path("out/" + names.front())));
    ASSERT_EQ(::link(QFile::encodeName(box.path("in.svg")).constData(),
                     QFile::encodeName(box.path("out/" + names.back())).constData()),
              0);
    RunResult render = box.run({"in.svg", "-r", "out/f.png", "--frame", "all"});
    EXPECT_EQ(render.exit_code, 1);
    EXPECT_EQ(render.err.count(same_as_input), 2) << render.err.toStdString();
    EXPECT_EQ(read(box.path("in.svg")), small_svg);
    EXPECT_EQ(file_type(box.path("out/" + names.front())), mode_t(S_IFLNK));
    EXPECT_EQ(read(box.path("out/" + names.back())), small_svg);
    EXPECT_EQ(QDir(box.path("out")).entryList(QDir::Files | QDir::System, QDir::Name), names);
    for ( qsizetype i = 1; i + 1 < names.size(); i++ )
        EXPECT_EQ(read(box.path("out/" + names[i])), read(box.path("probe/" + names[i])))
            << names[i].toStdString();
}

// A FIFO gets the export through itself and stays a FIFO.
TEST(SafeOutput, AFifoIsWrittenInPlace)
{
    Sandbox box;
    box.write_document("anim.deru", 64, 48, 60);
    ASSERT_EQ(::mkfifo(QFile::encodeName(box.path("pipe.json")).constData(), 0600), 0);

    QProcess reader;
    reader.setWorkingDirectory(box.path(""));
    reader.start("cat", {"pipe.json"});
    ASSERT_TRUE(reader.waitForStarted());
    RunResult result = box.run({"anim.deru", "-o", "pipe.json"});
    bool finished = reader.waitForFinished(20000);
    if ( !finished )
    {
        reader.kill();
        reader.waitForFinished();
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
    QByteArray json = reader.readAllStandardOutput();
    EXPECT_TRUE(json.startsWith("{") && json.trimmed().endsWith("}"))
        << json.left(200).toStdString();
    EXPECT_EQ(file_type(box.path("pipe.json")), mode_t(S_IFIFO));
    EXPECT_EQ(
        QDir(box.path(""))
            .entryList({"*.json*", ".*json*"}, QDir::AllEntries | QDir::System | QDir::Hidden),
        QStringList{"pipe.json"});
}

// A device takes the export and stays a device: first one of our own, then the system's
// /dev/null (only once the private one proved that no device is replaced).
TEST(SafeOutput, ADeviceIsWrittenInPlace)
{
    Sandbox box;
    box.write_document("anim.deru", 64, 48, 60);
    QString null_device = box.path("null.json");
    if ( ::mknod(QFile::encodeName(null_device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0 )
        GTEST_SKIP() << "this process may not make a device node";

    for ( const QStringList& args :
          std::vector<QStringList>{{"anim.deru", "-o", "null.json"},
                                   {"anim.deru", "-r", "null.json", "--render-format", "png"}} )
    {
        SCOPED_TRACE(args.join(' ').toStdString());
        RunResult result = box.run(args);
        EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
        ASSERT_EQ(file_type(null_device), mode_t(S_IFCHR));
    }

    RunResult result = box.run({"anim.deru", "-o", "/dev/null", "-f", "lottie"});
    EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
    EXPECT_EQ(file_type("/dev/null"), mode_t(S_IFCHR));
}

} // namespace kelvane::gui::test
