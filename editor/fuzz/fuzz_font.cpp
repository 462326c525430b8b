// libFuzzer target: hostile bytes as a font that a document carries: a font file handed to
// the font database, or a style sheet whose @font-face rules name more fonts. Every input
// must load or fail with an error, never crash or hang. Nothing reaches the network: the
// loader's transfers only start from the event loop, which this target never runs.
#include <cstdint>

#include "editor/fuzz/fuzz_app.hpp"
#include "editor/gui/font/font_loader.hpp"

KV_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    kelvane::gui::font::FontLoader loader;
    loader.queue_data(QStringLiteral("fuzz"), bytes, 1);
    loader.load_queue();
    loader.cancel();
    return 0;
}
