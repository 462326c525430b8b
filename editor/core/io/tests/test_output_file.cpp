// A new file is seen under its name only once complete, and a cancelled or failed write
// leaves nothing behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "editor/core/io/base.hpp"

namespace kelvane::io {

namespace {

QStringList entries(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(OutputFile, ANewFileIsSeenOnlyOnceCommitted)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("frame.bmp");
    OutputFile file(target);
    ASSERT_TRUE(file.open());
    // Writers that pick the format by the suffix read it from the device.
    EXPECT_TRUE(file.device().fileName().endsWith(".bmp"));
    file.device().write("complete");
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_TRUE(file.commit()) << file.error_string().toStdString();
    EXPECT_EQ(read(target), "complete");
    EXPECT_EQ(entries(dir), QStringList{"frame.bmp"});
}

TEST(OutputFile, ACancelledNewFileLeavesNothing)
{
    QTemporaryDir dir;
    {
        OutputFile file(dir.filePath("gone.png"));
        ASSERT_TRUE(file.open());
        file.device().write("partial");
        file.cancel();
    }
    {
        // Dropped without a commit, as when a writer fails.
        OutputFile file(dir.filePath("dropped.png"));
        ASSERT_TRUE(file.open());
        file.device().write("partial");
    }
    EXPECT_EQ(entries(dir), QStringList());
}

// A file that takes the name while the new one is written is replaced, as a rename over it
// would do, and no temporary name stays behind.
TEST(OutputFile, AFileThatTakesTheNameMeanwhileIsReplaced)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.json");
    OutputFile file(target);
    ASSERT_TRUE(file.open());
    file.device().write("ours");
    {
        QFile other(target);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("theirs");
    }
    ASSERT_TRUE(file.commit()) << file.error_string().toStdString();
    EXPECT_EQ(read(target), "ours");
    EXPECT_EQ(entries(dir), QStringList{"out.json"});
}

} // namespace kelvane::io
