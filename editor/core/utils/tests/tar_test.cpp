/*
 * Checks TapeArchive against archives built by the tar programs and against broken input. Files
 * are packed from src and extracted into dest, while outside is a sibling folder that extraction
 * must leave alone. Listing and extracting share one forward-only position, so an entry has to be
 * extracted before the next one is fetched. Problems are compared in the result of extract(), in
 * error() and in the log lines gathered by TarLog. The library test runs in a child process
 * because the loader has to find a broken library there.
 */
#include "editor/core/utils/tar.hpp"
#include "editor/app/log/logger.hpp"
#include "process.hpp"
#include "tests/support/child_test.hpp"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kelvane::utils::tar;
using kelvane::app::log::Logger;
using kelvane::app::log::LogLine;
using kelvane::utils::test::run_program;

namespace {

// A failed ASSERT_TRUE leaves only this helper: the test is marked as failed but carries on with
// its next line.
void write_file(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A file that cannot be opened reads as empty, the same as an empty file. BrokenArchives relies on
// this: a leftover in dest whose name src lacks is compared with an empty array, so any content in
// it is a mismatch.
QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Every path below a folder, relative to it, sorted; links are listed, not followed.
QStringList tree(const QString& root)
{
    QStringList paths;
    // The System filter is what makes Qt list links whose target does not exist, such as
    // inner_link in HostileEntriesAreRefused.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while ( it.hasNext() )
        paths.push_back(QDir(root).relativeFilePath(it.next()));
    paths.sort();
    return paths;
}

/// Collects the lines logged with the source "tar".
class TarLog
{
public:
    TarLog()
    {
        connection =
            QObject::connect(&Logger::instance(), &Logger::logged, [this](const LogLine& line) {
                if ( line.source == "tar" )
                    lines.push_back(line);
            });
    }
    // The lambda holds a bare pointer to this object and the logger outlives it, so the connection
    // has to end before the list goes away.
    ~TarLog() { QObject::disconnect(connection); }

    QList<LogLine> lines;

private:
    QMetaObject::Connection connection;
};

class TarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        src = temp.filePath("src");
        dest = temp.filePath("dest");
        outside = temp.filePath("outside");
        // dest is left out on purpose of the set-up: extraction has to create it, and
        // expect_outside_untouched() fails if it is absent.
        QDir().mkpath(src);
        QDir().mkpath(outside);
        write_file(outside + "/keep.txt", "outside");
    }

    /// Runs tar (GNU tar or bsdtar) in the source folder and returns the archive's path.
    QString make_archive(const QString& program, const QString& name, const QStringList& args)
    {
        QString archive = temp.filePath(name);
        // Running in src keeps the stored names relative to it. The archive name comes first
        // because args may hold options as well as file names, and some options act only on what
        // follows them.
        auto result = run_program(program, QStringList{"-cf", archive} + args, {}, src);
        EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
        return archive;
    }

    // The names come in archive order, one per line. Zip files have to be listed with bsdtar, as
    // GNU tar does not read them.
    QStringList listing(const QString& archive, const QString& program = "tar")
    {
        auto result = run_program(program, {"-tf", archive});
        EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
        QStringList names = QString::fromUtf8(result.out).split('\n', Qt::SkipEmptyParts);
        return names;
    }

    /// Extracts every entry; returns which ones extracted.
    std::vector<std::pair<QString, bool>> extract_all(TapeArchive& archive)
    {
        std::vector<std::pair<QString, bool>> results;
        // Each entry is extracted inside the loop, while the reader still stands on it. A refused
        // entry does not stop the loop, so the result has one item for each entry delivered.
        for ( const ArchiveEntry& entry : archive )
            results.emplace_back(entry.path(), archive.extract(entry, QDir(dest)));
        return results;
    }

    // Looks for files that escaped from dest. An entry named "../secret" would land beside dest
    // and appear as an extra top-level name; the pattern keeps only paths without a slash, so
    // "src" stays and "src/good.txt" is dropped.
    void expect_outside_untouched()
    {
        EXPECT_EQ(tree(outside), QStringList{"keep.txt"});
        EXPECT_EQ(read_file(outside + "/keep.txt"), "outside");
        QStringList top_level = QStringList{"dest", "outside", "src"} + extra_top_level;
        top_level.sort();
        EXPECT_EQ(tree(temp.path()).filter(QRegularExpression("^[^/]*$")), top_level);
    }

    QTemporaryDir temp;
    QString src;
    QString dest;
    QString outside;
    // Names a test itself adds to the temporary folder, such as its archive. Without them
    // expect_outside_untouched() would report these as escaped files.
    QStringList extra_top_level;
};

} // namespace

TEST_F(TarTest, ListsAndExtractsArchivesOfTarAndBsdtar)
{
    write_file(src + "/images/a.png", QByteArray(70000, 'a'));
    write_file(src + "/images/sub/b.svg", "<svg/>");
    write_file(src + "/readme.txt", "hello");
    // Stored as a hard link to a.png by both tar programs
    ASSERT_EQ(::link(QFile::encodeName(src + "/images/a.png").constData(),
                     QFile::encodeName(src + "/images/copy.png").constData()),
              0);
    // Sets the set-user-ID bit and full access for everyone, so that modes copied from the archive
    // would show up in the permission checks below.
    chmod(QFile::encodeName(src + "/readme.txt").constData(), 04777);

    struct Case
    {
        QString program;
        QString name;
        QStringList args;
    };
    // Packing "." makes bsdtar store names with a leading "./", while the other two cases name the
    // files directly. The extracted tree has to be the same for all three.
    for ( const Case& c : {Case{"tar", "gnu.tar.gz", {"-z", "images", "readme.txt"}},
                           Case{"bsdtar", "bsd.tgz", {"-z", "."}},
                           Case{"bsdtar", "bsd.zip", {"--format", "zip", "images", "readme.txt"}}} )
    {
        SCOPED_TRACE(c.name.toStdString());
        QString archive_name = make_archive(c.program, c.name, c.args);
        extra_top_level.push_back(c.name);
        // Files left by the previous round would otherwise satisfy the content checks of this one.
        QDir(dest).removeRecursively();

        // From the file: the same entries as tar lists, in the same order
        TapeArchive from_file(archive_name);
        QStringList paths;
        for ( const ArchiveEntry& entry : from_file )
            paths.push_back(entry.path());
        EXPECT_EQ(paths, listing(archive_name, c.program));
        EXPECT_TRUE(from_file.finished());
        EXPECT_TRUE(from_file.error().isEmpty());
        // begin() does not rewind: once the archive is finished, a second pass finds nothing.
        // Extracting therefore needs the new TapeArchive made below.
        EXPECT_EQ(from_file.begin(), from_file.end());

        // From memory, extracting everything; the array may go away meanwhile
        auto data = std::make_unique<QByteArray>(read_file(archive_name));
        TapeArchive from_memory(*data);
        data.reset();
        for ( const auto& [path, ok] : extract_all(from_memory) )
            EXPECT_TRUE(ok) << path.toStdString();
        EXPECT_EQ(read_file(dest + "/images/a.png"), QByteArray(70000, 'a'));
        EXPECT_EQ(read_file(dest + "/images/copy.png"), QByteArray(70000, 'a'));
        EXPECT_EQ(read_file(dest + "/images/sub/b.svg"), "<svg/>");
        EXPECT_EQ(read_file(dest + "/readme.txt"), "hello");
        // Modes are not taken from the archive
        EXPECT_EQ(
            QFileInfo(dest + "/readme.txt").permissions() & (QFile::ExeOwner | QFile::ExeOther), 0);
        EXPECT_FALSE(QFileInfo(dest + "/readme.txt").permissions() & QFile::WriteOther);
        expect_outside_untouched();
    }
}

TEST_F(TarTest, HostileEntriesAreRefused)
{
    write_file(src + "/good.txt", "good");
    write_file(src + "/secret", "secret");
    write_file(src + "/pre/through.txt", "through");
    // tar stores the first name of a file as the file and later names as hard links, so "secret"
    // has to be packed before "hard".
    ASSERT_EQ(::link(QFile::encodeName(src + "/secret").constData(),
                     QFile::encodeName(src + "/hard").constData()),
              0);
    ASSERT_TRUE(QFile::link(outside, src + "/link"));
    ASSERT_EQ(::symlink("../outside", QFile::encodeName(src + "/uplink").constData()), 0);
    ASSERT_EQ(::symlink("sub/good.txt", QFile::encodeName(src + "/inner_link").constData()), 0);
    QString absolute = temp.filePath("abs.txt");
    write_file(absolute, "absolute");

    // -P keeps leading "/" and "../"; the transform renames secret and the hard link's target
    QString archive = make_archive("tar", "hostile.tar",
                                   {
                                       "-P",
                                       "--transform",
                                       "s,^secret$,../secret,",
                                       "secret",
                                       "hard",
                                       "link",
                                       "uplink",
                                       "pre/through.txt",
                                       "inner_link",
                                       absolute,
                                       "-C",
                                       "/",
                                       "dev/null",
                                   });
    // The new name applies to this run alone, so good.txt is appended a second time under its own
    // name. Appending works because the archive is not compressed. The entry comes after "link":
    // had that link been created, through.txt would be written into outside.
    run_program("tar",
                {"-rf", archive, "--transform", "s,^good.txt$,link/through.txt,", "good.txt"}, {},
                src);
    run_program("tar", {"-rf", archive, "good.txt"}, {}, src);
    extra_top_level.push_back("hostile.tar");
    // With the packed file gone, finding it again later can only mean that the absolute path was
    // extracted.
    QFile::remove(absolute);
    ASSERT_EQ(listing(archive).size(), 10);

    // A link left in the destination earlier must not be written through
    QDir().mkpath(dest);
    ASSERT_TRUE(QFile::link(outside, dest + "/pre"));

    TarLog log;
    std::vector<std::pair<QString, bool>> results;
    {
        // The archive is destroyed at the end of this block, so the checks on the folder and the
        // log also cover what its destructor does.
        TapeArchive tape(archive);
        results = extract_all(tape);
        // Refusing single entries is not an error of the archive as a whole.
        EXPECT_TRUE(tape.error().isEmpty());
    }

    std::map<QString, bool> expected{
        {"../secret", false},       {"hard", false},      {"link", false},   {"uplink", false},
        {"pre/through.txt", false}, {"inner_link", true}, {absolute, false}, {"dev/null", false},
        {"link/through.txt", true}, {"good.txt", true},
    };
    std::map<QString, bool> by_path(results.begin(), results.end());
    EXPECT_EQ(by_path, expected);

    // "link" is now a real folder made for link/through.txt, and "pre" is the link placed there
    // beforehand, listed without its contents.
    EXPECT_EQ(tree(dest),
              (QStringList{"good.txt", "inner_link", "link", "link/through.txt", "pre"}));
    EXPECT_TRUE(QFileInfo(dest + "/link").isDir());
    // Qt returns an absolute target, so the stored "sub/good.txt" appears resolved against dest.
    // The target need not exist.
    EXPECT_EQ(QFileInfo(dest + "/inner_link").symLinkTarget(), dest + "/sub/good.txt");
    EXPECT_FALSE(QFile::exists(absolute));
    expect_outside_untouched();

    // Each refusal is logged as a warning
    int refusals = 0;
    for ( const LogLine& line : log.lines )
        if ( line.severity == kelvane::app::log::Warning &&
             line.message.startsWith("Not extracting") )
            refusals++;
    // Seven entries fail, but only six are reported with this wording; the next check leaves room
    // for the seventh line.
    EXPECT_EQ(refusals, 6);
    EXPECT_GE(log.lines.size(), 7);
}

TEST_F(TarTest, TotalSizeIsBounded)
{
    for ( int i = 0; i < 3; i++ )
        write_file(src + QString("/f%1.bin").arg(i), QByteArray(100000, char('0' + i)));
    QString archive = make_archive("bsdtar", "big.tar", {"f0.bin", "f1.bin", "f2.bin"});
    extra_top_level.push_back("big.tar");

    TarLog log;
    TapeArchive tape(archive);
    // The first file brings the total to 100000. Either of the others would raise it to 200000,
    // above the limit, so both are refused, yet they are still delivered by the iteration.
    tape.set_size_limit(150000);
    auto results = extract_all(tape);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].second);
    EXPECT_FALSE(results[1].second);
    EXPECT_FALSE(results[2].second);
    EXPECT_EQ(tree(dest), QStringList{"f0.bin"});
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_TRUE(log.lines.back().message.contains("150000"));
}

TEST_F(TarTest, EntryCountIsBounded)
{
    QStringList names;
    for ( int i = 0; i < 5; i++ )
    {
        write_file(src + QString("/e%1.txt").arg(i), "entry");
        names.push_back(QString("e%1.txt").arg(i));
    }
    QString archive = make_archive("bsdtar", "many.tar", names);
    extra_top_level.push_back("many.tar");

    TarLog log;
    TapeArchive tape(archive);
    EXPECT_EQ(tape.entry_limit(), TapeArchive::default_entry_limit);
    // Unlike the size limit, this one ends the iteration: of five entries three are delivered and
    // extracted, and the archive then counts as finished.
    tape.set_entry_limit(3);
    auto results = extract_all(tape);
    EXPECT_EQ(results.size(), 3u);
    EXPECT_TRUE(tape.finished());
    EXPECT_EQ(tree(dest), (QStringList{"e0.txt", "e1.txt", "e2.txt"}));
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_EQ(log.lines.back().message, "The archive holds more than 3 entries");
}

TEST_F(TarTest, BrokenArchives)
{
    // Nothing at all
    {
        TarLog log;
        // The braces matter: with parentheses the line would declare a function instead of an
        // object.
        TapeArchive empty{QByteArray()};
        EXPECT_EQ(empty.begin(), empty.end());
        EXPECT_TRUE(empty.finished());
        EXPECT_FALSE(empty.error().isEmpty());
        EXPECT_EQ(log.lines.size(), 1);
    }
    // A missing file
    {
        TarLog log;
        TapeArchive missing(temp.filePath("missing.tar"));
        EXPECT_EQ(missing.begin(), missing.end());
        EXPECT_FALSE(missing.error().isEmpty());
        EXPECT_EQ(log.lines.size(), 1);
    }
    // Cut short in the middle of the compressed data: a fatal problem ends the iteration
    write_file(src + "/a.bin", QByteArray(200000, 'a'));
    QByteArray noise;
    // The values run 0, 138, 25 and so on, repeating every 251 bytes. The largest product, 199999
    // * 7919 = 1583792081, still fits a 32-bit int.
    for ( int i = 0; i < 200000; i++ )
        noise += char((i * 7919) % 251);
    write_file(src + "/b.bin", noise);
    QString archive = make_archive("tar", "cut.tar.gz", {"-z", "a.bin", "b.bin"});
    QByteArray data = read_file(archive);

    TapeArchive cut(data.left(data.size() / 2));
    int messages = 0;
    QObject::connect(&cut, &TapeArchive::message,
                     [&](const QString&, kelvane::app::log::Severity) { messages++; });
    std::vector<bool> results;
    for ( const ArchiveEntry& entry : cut )
        results.push_back(cut.extract(entry, QDir(dest)));
    EXPECT_TRUE(cut.finished());
    EXPECT_FALSE(cut.error().isEmpty());
    EXPECT_GT(messages, 0);
    EXPECT_FALSE(cut.next().valid());
    ASSERT_FALSE(results.empty());
    // The last entry delivered is the one whose data breaks off; its header was readable, so only
    // extract() can report the failure.
    EXPECT_FALSE(results.back());
    // What is left is whole: the file cut short is not there, under its name or another
    for ( const QString& name : tree(dest) )
        EXPECT_EQ(read_file(dest + "/" + name), read_file(src + "/" + name)) << name.toStdString();
    EXPECT_FALSE(tree(dest).contains("b.bin"));
}

TEST_F(TarTest, EntriesAndCurrentPosition)
{
    EXPECT_EQ(ArchiveEntry(), ArchiveEntry());

    write_file(src + "/one.txt", "one");
    write_file(src + "/two.txt", "two");
    QString archive = make_archive("bsdtar", "two.tar", {"one.txt", "two.txt"});

    TapeArchive tape(archive);
    ArchiveEntry first = tape.next();
    ASSERT_TRUE(first.valid());
    EXPECT_NE(first, ArchiveEntry());
    ArchiveEntry copy = first;
    EXPECT_EQ(copy, first);
    EXPECT_EQ(copy.path(), "one.txt");
    ArchiveEntry moved = std::move(copy);
    EXPECT_EQ(moved.path(), "one.txt");

    EXPECT_TRUE(tape.extract(first, QDir(dest)));
    // Its data is used up: a second extraction would leave an empty file
    EXPECT_FALSE(tape.extract(first, QDir(dest)));
    ArchiveEntry second = tape.next();
    EXPECT_EQ(second.path(), "two.txt");
    // The reader has moved past the first entry
    EXPECT_FALSE(tape.extract(first, QDir(dest)));
    EXPECT_EQ(read_file(dest + "/one.txt"), "one");
    // Asking for a further entry moves the reader off the second one, which can then no longer be
    // extracted although its data was never read.
    EXPECT_FALSE(tape.next().valid());
    EXPECT_FALSE(tape.extract(second, QDir(dest)));

    EXPECT_EQ(libarchive_version().count('.'), 2);
}

// libarchive is opened with the first archive: one that cannot be loaded fails that archive
// as a failed open does, with the reason, for every archive of the run. The check runs in a
// child process, whose dynamic loader finds a broken copy of the library first.
TEST(TarLibrary, AnUnloadableLibraryFailsEachArchiveWithTheReason)
{
    // The parent only prepares the broken library and starts the child, since the loader takes its
    // search path from the environment at program start. It must return before the checks below,
    // which hold only in the child.
    if ( !kelvane::test::in_child_test() )
    {
        QTemporaryDir libraries;
        ASSERT_TRUE(libraries.isValid());
        write_file(libraries.filePath(KV_LIBARCHIVE_SONAME), "not a library");
        EXPECT_TRUE(kelvane::test::passes_in_child({{"LD_LIBRARY_PATH", libraries.path()}}));
        return;
    }

    QTemporaryDir temp;
    write_file(temp.filePath("a.tar"), QByteArray(10240, '\0'));
    // The second round shows that a failed load is reported again for later archives, not just for
    // the first.
    for ( int round = 0; round < 2; ++round )
    {
        SCOPED_TRACE(round);
        TarLog log;
        TapeArchive from_file(temp.filePath("a.tar"));
        TapeArchive from_memory(read_file(temp.filePath("a.tar")));
        for ( TapeArchive* archive : {&from_file, &from_memory} )
        {
            EXPECT_EQ(archive->begin(), archive->end());
            EXPECT_TRUE(archive->finished());
            EXPECT_TRUE(archive->error().contains(KV_LIBARCHIVE_SONAME))
                << archive->error().toStdString();
        }
        // One line for each of the two archives; the new TarLog in each round keeps the counts
        // apart.
        ASSERT_EQ(log.lines.size(), 2);
        EXPECT_EQ(log.lines[0].severity, kelvane::app::log::Error);
    }
}
