#include <cctype>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "lottie_fixture.hpp"

using namespace kelvane;
using namespace kelvane::io::lottie::test;

namespace {

struct RealFile
{
    /// The file, in the folder of sample animations or of the designers' files.
    const char* file;
    /// Why we do not draw it as rlottie does; empty where both players and we agree.
    const char* difference = "";
    /// Why rlottie draws our export of it otherwise; empty where it draws it the same.
    const char* export_difference = "";
};

/// The folder the set-up step fetches the designers' Lottie files into.
QString real_files_dir()
{
    return QStringLiteral(KV_BINARY_DIR "/_deps/lottie-real");
}

QString real_file_path(const RealFile& real)
{
    const QString name = QString::fromLatin1(real.file);
    const QString peers = lottie_peers_dir() + "/" + name;
    return QFileInfo::exists(peers) ? peers : real_files_dir() + "/" + name;
}

/// One frame drawn by the real program, `kelvane FILE -r OUT.png --frame N`; null on failure.
QImage render_with_kelvane(const QString& file, int frame, const QString& out)
{
    QProcess process;
    process.start(
        QStringLiteral(KV_BINARY_DIR "/bin/kelvane"),
        {file, QStringLiteral("-r"), out, QStringLiteral("--frame"), QString::number(frame)});
    if ( !process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
         process.exitCode() != 0 )
        return {};
    return QImage(out);
}

class LottieRealFiles : public ::testing::TestWithParam<RealFile>
{};

// Animations made by designers, drawn by the real program at the first, middle and last
// frame, look as rlottie draws them: mean channel difference over white at most 0.02. A file
// listed with a difference must still open and draw, and the listed reason must still hold
// (it differs), so the list stays true as either side changes.
TEST_P(LottieRealFiles, DrawnByTheProgramAsRlottieDraws)
{
    const RealFile& real = GetParam();
    const QString path = real_file_path(real);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "run tools/setup to fetch " << path.toStdString();
    QStringList messages;
    auto document = import_lottie(file.readAll(), &messages);
    for ( const QString& message : messages )
        EXPECT_FALSE(message.startsWith("E: ")) << message.toStdString();
    model::Composition* comp = main_comp(document.get());
    ASSERT_TRUE(comp);

    const int first = int(comp->animation->first_frame.get());
    const int last = int(comp->animation->last_frame.get()) - 1;
    const std::vector<int> frames{first, (first + last) / 2, last};
    std::vector<QImage> theirs = render_with_rlottie(path, comp->size(), frames);
    ASSERT_EQ(theirs.size(), frames.size());
    QTemporaryDir dir;
    double worst = 0;
    for ( std::size_t i = 0; i < frames.size(); i++ )
    {
        const QImage ours = render_with_kelvane(
            path, frames[i], dir.filePath(QStringLiteral("%1.png").arg(frames[i])));
        ASSERT_FALSE(ours.isNull()) << "kelvane -r failed at frame " << frames[i];
        ASSERT_EQ(ours.size(), theirs[i].size());
        const double mean = compare_images(ours, theirs[i]).mean;
        worst = std::max(worst, mean);
        if ( qEnvironmentVariableIsSet("KV_SAVE_RENDERS") )
        {
            ours.save(QStringLiteral("/tmp/real_%1_%2_ours.png").arg(real.file).arg(frames[i]));
            theirs[i].save(
                QStringLiteral("/tmp/real_%1_%2_rlottie.png").arg(real.file).arg(frames[i]));
        }
        if ( QString(real.difference).isEmpty() )
            EXPECT_LE(mean, 0.02) << "frame " << frames[i];
    }
    if ( !QString(real.difference).isEmpty() )
        EXPECT_GT(worst, 0.02) << "listed as differing (" << real.difference << ") but now agrees";

    // Exported, the file still draws so in rlottie, and read back it draws as it did.
    const QString exported = dir.filePath(QStringLiteral("export.json"));
    QFile out(exported);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(export_lottie(comp));
    out.close();
    std::vector<QImage> again = render_with_rlottie(exported, comp->size(), frames);
    ASSERT_EQ(again.size(), frames.size());
    QFile back(exported);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    auto reread = import_lottie(back.readAll());
    for ( std::size_t i = 0; i < frames.size(); i++ )
    {
        if ( QString(real.export_difference).isEmpty() )
            EXPECT_LE(compare_images(again[i], theirs[i]).mean, 0.02) << "export, frame " << frames[i];
        EXPECT_LE(compare_images(main_comp(reread.get())->render_image(frames[i]), comp->render_image(frames[i])).mean,
                  0.02)
            << "read back, frame " << frames[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Npm, LottieRealFiles,
    ::testing::Values(RealFile{"pinjump.json"}, RealFile{"lottie-api-animation.json"},
                      RealFile{"activityIndicator.json"}, RealFile{"chartFallbackNegative.json"},
                      RealFile{"chartFallbackPositive.json"}, RealFile{"dappWallet.json"},
                      RealFile{"earnComplete.json"}, RealFile{"earnTask.json"},
                      RealFile{"gift.json"}, RealFile{"giftingZoom.json"},
                      RealFile{"globalTradeButton.json"}, RealFile{"nux.json"},
                      RealFile{"splash.json"}, RealFile{"tradeStatus.json"},
                      RealFile{"watchListStar.json"}),
    [](const auto& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for ( char& c : name )
            if ( !std::isalnum(static_cast<unsigned char>(c)) )
                c = '_';
        return name;
    });

} // namespace
