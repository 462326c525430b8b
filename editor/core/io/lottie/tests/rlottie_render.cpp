// Renders frames of a Lottie file with rlottie, one PNG per frame, for comparisons with
// our own renderer: rlottie_render FILE WIDTH HEIGHT OUT_DIR FRAME...
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QString>

#include <rlottie.h>

// Exit codes tell the caller what went wrong: 2 for bad arguments or size, 1 when loading or
// saving fails, 0 once the requested frames are saved. PNGs saved before a failure stay in
// OUT_DIR.
int main(int argc, char** argv)
{
    // Six is the program name, four fixed arguments and at least one frame.
    if ( argc < 6 )
    {
        std::fprintf(stderr, "usage: %s FILE WIDTH HEIGHT OUT_DIR FRAME...\n", argv[0]);
        return 2;
    }
    std::unique_ptr<rlottie::Animation> animation =
        rlottie::Animation::loadFromFile(argv[1], false);
    if ( !animation )
    {
        std::fprintf(stderr, "rlottie cannot load %s\n", argv[1]);
        return 1;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    if ( width <= 0 || height <= 0 || width > 8192 || height > 8192 )
        return 2;
    for ( int i = 5; i < argc; i++ )
    {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The surface draws straight into the image's own pixels, so the image must outlive the
        // rendering and have a premultiplied 32-bit format.
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), width, height,
                                 image.bytesPerLine());
        animation->renderSync(std::size_t(std::atoi(argv[i])), surface, true);
        // The name repeats the frame argument as typed: "07" renders frame 7 into 07.png.
        const QString file = QString::fromLocal8Bit(argv[4]) + QStringLiteral("/") +
                             QString::fromLocal8Bit(argv[i]) + QStringLiteral(".png");
        if ( !image.save(file) )
            return 1;
    }
    return 0;
}
