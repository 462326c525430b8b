#include <gtest/gtest.h>

#include <QFile>

#include "lottie_fixture.hpp"

using namespace kelvane;
using namespace kelvane::io::lottie::test;

namespace {

struct RealFile
{
    const char* file;
    std::vector<int> frames;
};

class LottieRealFiles : public ::testing::TestWithParam<RealFile> {};

// Animations written by other tools import without errors and draw as rlottie draws the
// same file, within the bound used for our own exports: mean channel difference below
// 1.5%, fewer than 3% of the pixels further apart than a quarter of the range.
TEST_P(LottieRealFiles, ImportAndRenderCloseToRlottie)
{
    const QString path = lottie_peers_dir() + "/" + GetParam().file;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "run tools/setup to fetch " << path.toStdString();
    QStringList messages;
    auto document = import_lottie(file.readAll(), &messages);
    for ( const QString& message : messages )
        EXPECT_FALSE(message.startsWith("E: ")) << message.toStdString();
    model::Composition* comp = main_comp(document.get());
    ASSERT_TRUE(comp);

    const QSize size = comp->size().scaled(256, 256, Qt::KeepAspectRatio);
    std::vector<QImage> theirs = render_with_rlottie(path, size, GetParam().frames);
    ASSERT_EQ(theirs.size(), GetParam().frames.size());
    for ( std::size_t i = 0; i < theirs.size(); i++ )
    {
        const int frame = GetParam().frames[i];
        QImage ours = comp->render_image(frame + comp->animation->first_frame.get(), size);
        ImageDifference diff = compare_images(ours, theirs[i]);
        if ( qEnvironmentVariableIsSet("KV_SAVE_RENDERS") )
        {
            ours.save(QStringLiteral("/tmp/real_%1_%2_ours.png").arg(GetParam().file).arg(frame));
            theirs[i].save(QStringLiteral("/tmp/real_%1_%2_rlottie.png").arg(GetParam().file).arg(frame));
        }
        EXPECT_LT(diff.mean, 0.015) << "frame " << frame;
        EXPECT_LT(diff.far_pixels, 0.03) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Npm, LottieRealFiles, ::testing::Values(
    RealFile{"pinjump.json", {0, 10, 25, 40}},
    RealFile{"lottie-api-animation.json", {0, 10, 20}}
));

} // namespace
