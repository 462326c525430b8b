// The outside figure for the command-line render as users run it: a whole run of rlottie, one
// process that reads a Lottie file, draws every frame at the file's own size and writes each
// to a file, as `kelvane FILE -r frames/f.EXT --frame all` does. The writers are the plainest
// forms of each format, which favours rlottie: BMP rows as drawn (32 bits, no header fields
// beyond the core ones), PNG through libpng at its default compression, as Qt's writer uses it.
//   rlottie_frames IN.json OUT_PREFIX bmp|png [LEVEL]
// writes OUT_PREFIX0.EXT, OUT_PREFIX1.EXT, ... and exits 0, or 1 with a message. LEVEL (0 to 9)
// is zlib's compression level for PNG files in place of libpng's default.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>
#include <rlottie.h>

namespace {

void put_u16(std::string& out, std::uint16_t value)
{
    out.push_back(char(value & 0xff));
    out.push_back(char(value >> 8));
}

void put_u32(std::string& out, std::uint32_t value)
{
    for ( int shift = 0; shift < 32; shift += 8 )
        out.push_back(char((value >> shift) & 0xff));
}

bool write_bmp(const std::string& path, const std::vector<std::uint32_t>& pixels, std::size_t width,
               std::size_t height)
{
    const std::uint32_t data_size = std::uint32_t(width * height * 4);
    std::string header;
    header += "BM";
    put_u32(header, 14 + 40 + data_size);
    put_u32(header, 0);
    put_u32(header, 14 + 40);
    put_u32(header, 40);
    put_u32(header, std::uint32_t(width));
    put_u32(header, std::uint32_t(-std::int32_t(height))); // top-down rows
    put_u16(header, 1);
    put_u16(header, 32);
    put_u32(header, 0); // BI_RGB
    put_u32(header, data_size);
    put_u32(header, 2835);
    put_u32(header, 2835);
    put_u32(header, 0);
    put_u32(header, 0);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if ( !file )
        return false;
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
              std::fwrite(pixels.data(), 4, pixels.size(), file) == pixels.size();
    return std::fclose(file) == 0 && ok;
}

bool write_png(const std::string& path, const std::vector<std::uint32_t>& pixels, std::size_t width,
               std::size_t height, int level)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if ( !file )
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if ( !info || setjmp(png_jmpbuf(png)) )
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    if ( level >= 0 )
        png_set_compression_level(png, level);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Premultiplied BGRA as drawn to straight RGBA, as a PNG holds it.
    std::vector<png_byte> row(width * 4);
    for ( std::size_t y = 0; y < height; y++ )
    {
        for ( std::size_t x = 0; x < width; x++ )
        {
            const std::uint32_t p = pixels[y * width + x];
            const unsigned a = p >> 24;
            auto straight = [a](unsigned c) {
                return a ? png_byte(std::min(255u, (c * 255 + a / 2) / a)) : 0;
            };
            row[x * 4] = straight((p >> 16) & 0xff);
            row[x * 4 + 1] = straight((p >> 8) & 0xff);
            row[x * 4 + 2] = straight(p & 0xff);
            row[x * 4 + 3] = png_byte(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool leveled = argc == 5 && argv[4][0] >= '0' && argv[4][0] <= '9' && argv[4][1] == 0;
    if ( (argc != 4 && !leveled) ||
         (std::string(argv[3]) != "bmp" && std::string(argv[3]) != "png") )
    {
        std::fprintf(stderr, "usage: rlottie_frames IN.json OUT_PREFIX bmp|png [LEVEL]\n");
        return 1;
    }
    const int level = leveled ? argv[4][0] - '0' : -1;
    const std::string input = argv[1], prefix = argv[2], extension = argv[3];
    std::ifstream file(input, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string folder = input.find('/') == std::string::npos
                                   ? std::string("./")
                                   : input.substr(0, input.rfind('/') + 1);
    auto animation = rlottie::Animation::loadFromData(text.str(), input, folder, false);
    if ( !animation )
    {
        std::fprintf(stderr, "%s: not read\n", input.c_str());
        return 1;
    }
    std::size_t width = 0, height = 0;
    animation->size(width, height);
    std::vector<std::uint32_t> pixels(width * height);
    for ( std::size_t frame = 0; frame < animation->totalFrame(); frame++ )
    {
        std::fill(pixels.begin(), pixels.end(), 0u);
        rlottie::Surface surface(pixels.data(), width, height, width * 4);
        animation->renderSync(frame, surface, true);
        const std::string path = prefix + std::to_string(frame) + "." + extension;
        if ( !(extension == "bmp" ? write_bmp(path, pixels, width, height)
                                  : write_png(path, pixels, width, height, level)) )
        {
            std::fprintf(stderr, "%s: not written\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
