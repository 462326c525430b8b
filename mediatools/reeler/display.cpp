/*
 * Draws one refresh of the player window: draw_current_picture shows the window at the first
 * drawing, picks the visualisation, the video picture or a plain black screen, and presents the
 * result. A video picture is uploaded into a streaming texture once, later redraws copy that
 * texture again, and a due subtitle goes on top. The visualisation reads the shared sample ring
 * some way behind its write position, to match what is being heard, and draws waves or one new
 * spectrum column. Textures live in the player state, and realloc_texture reuses them while format
 * and size stay the same.
 */
#include "mediatools/reeler/display.h"

#include "mediatools/reeler/audio_output.h"
#include "mediatools/reeler/queues.h"

#include <algorithm>
#include <climits>

namespace reeler {
namespace {

struct TextureFormatRow
{
    AVPixelFormat format;
    Uint32 sdl_format;
};

// Searched in both directions: sdl_format_of goes from pixel format to texture format,
// renderer_pixel_formats the other way. The names differ within a row because the library names
// packed 32-bit formats by their bytes in memory and SDL by the bits of a native word: the bytes
// B, G, R, A read as a little-endian word are ARGB8888.
constexpr TextureFormatRow kTextureFormats[] = {
    {AV_PIX_FMT_RGB8, SDL_PIXELFORMAT_RGB332},     {AV_PIX_FMT_RGB444LE, SDL_PIXELFORMAT_RGB444},
    {AV_PIX_FMT_RGB555LE, SDL_PIXELFORMAT_RGB555}, {AV_PIX_FMT_BGR555LE, SDL_PIXELFORMAT_BGR555},
    {AV_PIX_FMT_RGB565LE, SDL_PIXELFORMAT_RGB565}, {AV_PIX_FMT_BGR565LE, SDL_PIXELFORMAT_BGR565},
    {AV_PIX_FMT_RGB24, SDL_PIXELFORMAT_RGB24},     {AV_PIX_FMT_BGR24, SDL_PIXELFORMAT_BGR24},
    {AV_PIX_FMT_BGR0, SDL_PIXELFORMAT_RGB888},     {AV_PIX_FMT_RGB0, SDL_PIXELFORMAT_BGR888},
    {AV_PIX_FMT_0BGR, SDL_PIXELFORMAT_RGBX8888},   {AV_PIX_FMT_0RGB, SDL_PIXELFORMAT_BGRX8888},
    {AV_PIX_FMT_BGRA, SDL_PIXELFORMAT_ARGB8888},   {AV_PIX_FMT_ABGR, SDL_PIXELFORMAT_RGBA8888},
    {AV_PIX_FMT_RGBA, SDL_PIXELFORMAT_ABGR8888},   {AV_PIX_FMT_ARGB, SDL_PIXELFORMAT_BGRA8888},
    {AV_PIX_FMT_YUV420P, SDL_PIXELFORMAT_IYUV},    {AV_PIX_FMT_YUYV422, SDL_PIXELFORMAT_YUY2},
    {AV_PIX_FMT_UYVY422, SDL_PIXELFORMAT_UYVY},
};

// Equal signs make a ratio positive, so 16/15 and -16/-15 pass. 0/1, the library's mark for an
// unknown ratio, fails, and compute_display_rect then assumes square pixels.
bool positive_sar(AVRational sar)
{
    return sar.num != 0 && ((sar.num > 0) == (sar.den > 0));
}

// Runs while s->width is still 0; storing the size at the end is what keeps draw_current_picture
// from calling it again. Each side falls back on its default separately, so a width given alone is
// combined with the default height.
void show_window_first_time(PlayerState* s)
{
    int w = g_options.screen_width.load();
    int h = g_options.screen_height.load();
    w = w ? w : g_display.default_width.load();
    h = h ? h : g_display.default_height.load();
    if ( !g_options.window_title )
        g_options.window_title = av_strdup(g_options.input_filename);
    SDL_SetWindowTitle(g_display.window, g_options.window_title);
    // Size, position and full screen are all applied before SDL_ShowWindow, so the window appears
    // in its final place.
    SDL_SetWindowSize(g_display.window, w, h);
    SDL_SetWindowPosition(g_display.window, g_options.window_left, g_options.window_top);
    if ( g_options.full_screen )
        SDL_SetWindowFullscreen(g_display.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(g_display.window);
    s->width = w;
    s->height = h;
}

// The mode is global in SDL and belongs to no texture, so draw_video sets it for one picture and
// then puts it back to automatic. Full range is tested first: a full range BT.709 frame gets the
// JPEG mode. A null frame or a format other than the three YUV ones gets the automatic mode.
SDL_YUV_CONVERSION_MODE conversion_mode_of(const AVFrame* frame)
{
    if ( frame && (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUYV422 ||
                   frame->format == AV_PIX_FMT_UYVY422) )
    {
        if ( frame->color_range == AVCOL_RANGE_JPEG )
            return SDL_YUV_CONVERSION_JPEG;
        if ( frame->colorspace == AVCOL_SPC_BT709 )
            return SDL_YUV_CONVERSION_BT709;
        if ( frame->colorspace == AVCOL_SPC_BT470BG || frame->colorspace == AVCOL_SPC_SMPTE170M )
            return SDL_YUV_CONVERSION_BT601;
    }
    return SDL_YUV_CONVERSION_AUTOMATIC;
}

// Covers only what the renderer handles itself. SDL can still create textures of other YUV formats
// by converting them, which is why upload_texture has to ask.
bool renderer_has_texture_format(Uint32 format)
{
    const SDL_RendererInfo& info = g_display.renderer_info;
    return std::find(info.texture_formats, info.texture_formats + info.num_texture_formats,
                     format) != info.texture_formats + info.num_texture_formats;
}

// A renderer without YUV textures (SDL's software one) gets the picture converted by SDL into
// a texture of the window's own format, so that drawing it is a plain copy. Left to itself SDL
// would convert into the renderer's first format and convert again into the window's.
// `planes` and `pitches` give each plane's first line in memory (the last picture line for a
// negative stride, which the drawing flips back).
int upload_yuv_as_window_format(SDL_Texture** texture, const AVFrame* frame,
                                const uint8_t* const planes[3], const int pitches[3])
{
    Uint32 format = SDL_GetWindowPixelFormat(g_display.window);
    if ( realloc_texture(texture, format, frame->width, frame->height, SDL_BLENDMODE_NONE, 0) < 0 )
        return -1;
    // Chroma planes are half as large, rounded up. A 5x3 picture has two chroma planes of 3x2, so
    // the packed copy takes 15 + 2 * 6 = 27 bytes.
    const int widths[3] = {frame->width, AV_CEIL_RSHIFT(frame->width, 1),
                           AV_CEIL_RSHIFT(frame->width, 1)};
    const int heights[3] = {frame->height, AV_CEIL_RSHIFT(frame->height, 1),
                            AV_CEIL_RSHIFT(frame->height, 1)};
    // This buffer stays allocated between pictures, so a stream of constant size does not allocate
    // for each frame.
    std::vector<uint8_t>& packed = g_display.yuv_planes;
    packed.resize(static_cast<size_t>(widths[0]) * heights[0] +
                  2 * static_cast<size_t>(widths[1]) * heights[1]);
    uint8_t* out = packed.data();
    // Line padding is dropped and the planes are put directly behind each other, because
    // SDL_ConvertPixels takes a single pointer and pitch for IYUV and works out the chroma
    // positions from them.
    for ( int p = 0; p < 3; p++ )
        for ( int y = 0; y < heights[p]; y++, out += widths[p] )
            memcpy(out, planes[p] + static_cast<ptrdiff_t>(y) * pitches[p], widths[p]);
    void* pixels;
    int pitch;
    if ( SDL_LockTexture(*texture, nullptr, &pixels, &pitch) < 0 )
        return -1;
    int ret = SDL_ConvertPixels(frame->width, frame->height, SDL_PIXELFORMAT_IYUV, packed.data(),
                                widths[0], format, pixels, pitch);
    SDL_UnlockTexture(*texture);
    return ret;
}

// Returns a negative value on failure. A picture with negative line sizes is uploaded in memory
// order, which is upside down; draw_video turns it back with flip_vertical.
int upload_texture(SDL_Texture** texture, const AVFrame* frame)
{
    Uint32 sdl_format = sdl_format_of(static_cast<AVPixelFormat>(frame->format));
    // Only formats with an alpha channel are blended. draw_video names the same four when it
    // decides whether the window must be cleared behind the picture, so the two lists have to
    // agree.
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    if ( frame->format == AV_PIX_FMT_BGRA || frame->format == AV_PIX_FMT_ABGR ||
         frame->format == AV_PIX_FMT_RGBA || frame->format == AV_PIX_FMT_ARGB )
        blend = SDL_BLENDMODE_BLEND;
    if ( sdl_format == SDL_PIXELFORMAT_UNKNOWN )
        sdl_format = SDL_PIXELFORMAT_ARGB8888;
    const int* ls = frame->linesize;
    if ( sdl_format == SDL_PIXELFORMAT_IYUV )
    {
        const uint8_t* planes[3] = {frame->data[0], frame->data[1], frame->data[2]};
        int pitches[3] = {ls[0], ls[1], ls[2]};
        // With a negative line size the data pointer is at the top picture line, which lies last
        // in memory. The pointers move to the lowest address, for a height of 1080 by 1079 luma
        // and 539 chroma lines, and the pitches turn positive.
        if ( ls[0] < 0 && ls[1] < 0 && ls[2] < 0 )
        {
            int ch = AV_CEIL_RSHIFT(frame->height, 1) - 1;
            planes[0] += ls[0] * (frame->height - 1);
            planes[1] += ls[1] * ch;
            planes[2] += ls[2] * ch;
            for ( int& pitch : pitches )
                pitch = -pitch;
        }
        else if ( ls[0] < 0 || ls[1] < 0 || ls[2] < 0 )
        {
            // The flip at drawing time turns the whole texture, so it could not put right planes
            // that run in different directions.
            av_log(nullptr, AV_LOG_ERROR,
                   "Mixed negative and positive linesizes are not supported.\n");
            return -1;
        }
        // The detour needs a window with packed 4-byte pixels as the target of the conversion. In
        // the other cases SDL's own YUV texture is used, whether or not the renderer has such
        // textures itself.
        Uint32 window_format = SDL_GetWindowPixelFormat(g_display.window);
        if ( !renderer_has_texture_format(SDL_PIXELFORMAT_IYUV) &&
             SDL_BYTESPERPIXEL(window_format) == 4 && !SDL_ISPIXELFORMAT_FOURCC(window_format) )
            return upload_yuv_as_window_format(texture, frame, planes, pitches);
        if ( realloc_texture(texture, sdl_format, frame->width, frame->height, blend, 0) < 0 )
            return -1;
        return SDL_UpdateYUVTexture(*texture, nullptr, planes[0], pitches[0], planes[1], pitches[1],
                                    planes[2], pitches[2]);
    }
    if ( realloc_texture(texture, sdl_format, frame->width, frame->height, blend, 0) < 0 )
        return -1;
    // The same move to the lowest address as for the YUV planes, here for a single plane.
    if ( ls[0] < 0 )
        return SDL_UpdateTexture(*texture, nullptr, frame->data[0] + ls[0] * (frame->height - 1),
                                 -ls[0]);
    return SDL_UpdateTexture(*texture, nullptr, frame->data[0], ls[0]);
}

// Puts a due subtitle into its texture once; false when nothing is to be drawn over the picture.
bool prepare_subtitle(PlayerState* s, const QueuedFrame* vp, QueuedFrame** out)
{
    *out = nullptr;
    // *out stays null on each path that returns false. draw_video ignores the result and tests
    // only that pointer.
    if ( !s->subtitle_stream || frame_queue_remaining(&s->subtitle_frames) <= 0 )
        return false;
    QueuedFrame* sp = frame_queue_peek(&s->subtitle_frames);
    // start_display_time counts milliseconds from the subtitle's pts: with a pts of 10.0 and a
    // start of 500 it is due once the picture's pts reaches 10.5.
    if ( vp->pts < sp->pts + static_cast<float>(sp->subtitle.start_display_time) / 1000 )
        return false;
    // in_texture is set only after the loop over the rectangles has finished, so a subtitle given
    // up halfway is tried again at the next drawing.
    if ( !sp->in_texture )
    {
        // A subtitle without a canvas size of its own is taken to use the picture's coordinates.
        if ( !sp->width || !sp->height )
        {
            sp->width = vp->width;
            sp->height = vp->height;
        }
        if ( realloc_texture(&s->subtitle_texture, SDL_PIXELFORMAT_ARGB8888, sp->width, sp->height,
                             SDL_BLENDMODE_BLEND, 1) < 0 )
            return false;
        for ( unsigned i = 0; i < sp->subtitle.num_rects; i++ )
        {
            AVSubtitleRect* r = sp->subtitle.rects[i];
            // Position first, then size, since the size limits use the clipped position. On a
            // canvas 720 wide, x = 700 and w = 50 leave w = 20. Without this the lock below could
            // reach outside the texture.
            r->x = av_clip(r->x, 0, sp->width);
            r->y = av_clip(r->y, 0, sp->height);
            r->w = av_clip(r->w, 0, sp->width - r->x);
            r->h = av_clip(r->h, 0, sp->height - r->y);
            // Source and target size are equal, so nothing is scaled; the context only turns
            // palette indices into BGRA pixels. It is kept in the player state and rebuilt when a
            // rectangle has another size.
            s->subtitle_scaler =
                sws_getCachedContext(s->subtitle_scaler, r->w, r->h, AV_PIX_FMT_PAL8, r->w, r->h,
                                     AV_PIX_FMT_BGRA, 0, nullptr, nullptr, nullptr);
            if ( !s->subtitle_scaler )
            {
                av_log(nullptr, AV_LOG_FATAL, "Cannot initialize the conversion context\n");
                return false;
            }
            SDL_Rect area{r->x, r->y, r->w, r->h};
            uint8_t* pixels[4] = {};
            int pitch[4] = {};
            // SDL_LockTexture returns 0 on success. A rectangle that cannot be locked is left out
            // and the loop goes on with the next.
            if ( !SDL_LockTexture(s->subtitle_texture, &area, reinterpret_cast<void**>(pixels),
                                  pitch) )
            {
                sws_scale(s->subtitle_scaler, r->data, r->linesize, 0, r->h, pixels, pitch);
                SDL_UnlockTexture(s->subtitle_texture);
            }
        }
        sp->in_texture = 1;
    }
    *out = sp;
    return true;
}

void draw_video(PlayerState* s)
{
    QueuedFrame* vp = frame_queue_peek_last(&s->picture_queue);
    QueuedFrame* sp = nullptr;
    prepare_subtitle(s, vp, &sp);
    SDL_Rect rect =
        compute_display_rect(s->left, s->top, s->width, s->height, vp->width, vp->height, vp->sar);
    // Set before the upload, which may already convert to RGB, and kept until the copy, where the
    // renderer may do it instead. Both ways out of this function reset it.
    SDL_SetYUVConversionMode(conversion_mode_of(vp->frame));
    // The upload happens once per queued picture; a redraw of the same picture finds in_texture
    // set and goes straight to the copy.
    bool uploaded = vp->in_texture || upload_texture(&s->video_texture, vp->frame) >= 0;
    // Clearing is skipped when an opaque picture covers the whole window anyway: on the
    // software renderer it is a pass over every pixel of the window for nothing.
    const int format = vp->frame->format;
    bool covers = uploaded && rect.x <= 0 && rect.y <= 0 && rect.x + rect.w >= s->width &&
                  rect.y + rect.h >= s->height && format != AV_PIX_FMT_BGRA &&
                  format != AV_PIX_FMT_ABGR && format != AV_PIX_FMT_RGBA &&
                  format != AV_PIX_FMT_ARGB;
    if ( !covers )
        SDL_RenderClear(g_display.renderer);
    if ( !uploaded )
    {
        SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_AUTOMATIC);
        return;
    }
    if ( !vp->in_texture )
    {
        // The flip is stored together with in_texture because it describes how the lines lie in
        // the texture, and redraws need it again.
        vp->in_texture = 1;
        vp->flip_vertical = vp->frame->linesize[0] < 0;
    }
    SDL_RenderCopyEx(g_display.renderer, s->video_texture, nullptr, &rect, 0, nullptr,
                     vp->flip_vertical ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_AUTOMATIC);
    // The subtitle canvas is stretched over the picture's rectangle: a 720x576 canvas on a picture
    // shown at 1440x1152 is drawn at double size.
    if ( sp )
        SDL_RenderCopy(g_display.renderer, s->subtitle_texture, nullptr, &rect);
}

// In C++ the remainder takes the sign of the dividend, so a negative index needs the second step.
// With a ring of 8, -3 would give -3 + 8 = 5.
int ring_index(int i)
{
    return ((i % kSampleRingSize) + kSampleRingSize) % kSampleRingSize;
}

// Relaxed loads set no order between samples, so one drawing may mix older and newer ones, though
// each value is read whole.
int sample_at(const PlayerState* s, int i)
{
    return s->sample_ring[ring_index(i)].load(std::memory_order_relaxed);
}

// Gives the ring index of the first sample to draw, going back from the write position by a delay
// counted in sample frames (one sample per channel). While paused it returns the previous start,
// so the drawing stands still.
int visual_start(PlayerState* s, int channels, int bins, bool waves)
{
    if ( s->paused )
        return s->last_scope_start;
    int data_used = waves ? s->width : 2 * bins;
    int bytes_per_sample_frame = 2 * channels;
    int delay = s->out_pending_bytes / bytes_per_sample_frame;
    int64_t callback_time = g_display.audio_callback_time;
    if ( callback_time )
    {
        // Part of the pending sound has been played since the last callback: at 48000 Hz, 10000
        // microseconds take 480 sample frames off the delay.
        int64_t elapsed = av_gettime_relative() - callback_time;
        delay -= static_cast<int>(elapsed * s->device_params.rate / 1000000);
    }
    // For waves 640 wide with 1024 frames pending and 480 played, the delay is 544 + 1280 = 1824
    // frames. It may not drop below data_used, or the drawing would run past the write position
    // into the oldest samples of the ring.
    delay += 2 * data_used;
    if ( delay < data_used )
        delay = data_used;
    int start = ring_index(s->sample_ring_pos - delay * channels);
    // Keeps the waves from jumping sideways between drawings by starting at a similar point of the
    // curve. Going back up to 1000 ring entries, it takes the largest drop over nine sample frames
    // (a - d) whose fourth and fifth frames differ in sign, which b ^ c < 0 tests. With no such
    // crossing the start is unchanged.
    if ( waves )
    {
        int best = INT_MIN;
        int found = start;
        for ( int i = 0; i < 1000; i += channels )
        {
            int idx = ring_index(start - i);
            int a = sample_at(s, idx), b = sample_at(s, idx + 4 * channels);
            int c = sample_at(s, idx + 5 * channels), d = sample_at(s, idx + 9 * channels);
            int score = a - d;
            if ( score > best && (b ^ c) < 0 )
            {
                best = score;
                found = idx;
            }
        }
        start = found;
    }
    s->last_scope_start = start;
    return start;
}

void draw_waves(PlayerState* s, int start, int channels)
{
    SDL_SetRenderDrawColor(g_display.renderer, 255, 255, 255, 255);
    int h = s->height / channels;
    // Each channel has a band of h lines with its zero line in the middle, and 9/20 of the band on
    // either side leaves a margin. For 480 lines and two channels h is 240 and h2 is 108, so a
    // sample of -16384 gives y = -54, a bar of 54 lines above the zero line.
    int h2 = (h * 9) / 20;
    for ( int ch = 0; ch < channels; ch++ )
    {
        int i = start + ch;
        int y1 = s->top + ch * h + (h / 2);
        for ( int x = 0; x < s->width; x++ )
        {
            int y = (sample_at(s, i) * h2) >> 15;
            SDL_Rect r =
                y < 0 ? SDL_Rect{s->left + x, y1 + y, 1, -y} : SDL_Rect{s->left + x, y1, 1, y};
            if ( r.h )
                SDL_RenderFillRect(g_display.renderer, &r);
            i = ring_index(i + channels);
        }
    }
    SDL_SetRenderDrawColor(g_display.renderer, 0, 0, 255, 255);
    for ( int ch = 1; ch < channels; ch++ )
    {
        SDL_Rect r{s->left, s->top + ch * h, s->width, 1};
        SDL_RenderFillRect(g_display.renderer, &r);
    }
}

// Buffers and transform fit one size and are rebuilt when the window height leads to another bits
// value. bits is at least 1, so the 0 left by free_spectrum never counts as a match.
bool ensure_spectrum(PlayerState* s, int bits, int bins)
{
    if ( bits == s->spectrum_bits )
        return true;
    free_spectrum(s);
    // Room for two channels: 2 * bins real samples and bins + 1 complex results for each.
    s->spectrum_in = static_cast<float*>(av_malloc_array(4 * bins, sizeof(float)));
    s->spectrum_out =
        static_cast<AVComplexFloat*>(av_malloc_array(2 * (bins + 1), sizeof(AVComplexFloat)));
    float scale = 1.0f;
    int ret = s->spectrum_in && s->spectrum_out
                  // The second channel's output does not start on a vector boundary.
                  ? av_tx_init(&s->spectrum_tx, &s->spectrum_fn, AV_TX_FLOAT_RDFT, 0, 2 * bins,
                               &scale, AV_TX_UNALIGNED)
                  : AVERROR(ENOMEM);
    if ( ret < 0 || !s->spectrum_out )
    {
        av_log(nullptr, AV_LOG_ERROR,
               "Failed to allocate buffers for RDFT, switching to waves display\n");
        free_spectrum(s);
        // With the mode changed, the next drawing takes the waves path and does not repeat the
        // failed allocation.
        s->show_mode = SHOW_MODE_WAVES;
        return false;
    }
    s->spectrum_bits = bits;
    return true;
}

void draw_spectrum(PlayerState* s, int start, int channels, int bits, int bins)
{
    if ( realloc_texture(&s->visual_texture, SDL_PIXELFORMAT_ARGB8888, s->width, s->height,
                         SDL_BLENDMODE_NONE, 1) < 0 )
        return;
    // Past the right edge, drawing starts again at the left and overwrites the oldest columns; a
    // window made narrower also ends up here.
    if ( s->spectrum_column >= s->width )
        s->spectrum_column = 0;
    if ( !ensure_spectrum(s, bits, bins) )
        return;
    int nb = FFMIN(channels, 2);
    for ( int ch = 0; ch < nb; ch++ )
    {
        float* in = s->spectrum_in + 2 * bins * ch;
        AVComplexFloat* out = s->spectrum_out + (bins + 1) * ch;
        int i = start + ch;
        for ( int x = 0; x < 2 * bins; x++ )
        {
            // A parabolic window, 0 at x = 0 and 1 at x = bins, fades out the ends of the block so
            // that its cut edges do not smear over the spectrum.
            double w = (x - bins) * (1.0 / bins);
            in[x] = sample_at(s, i) * (1.0 - w * w);
            i = ring_index(i + channels);
        }
        s->spectrum_fn(s->spectrum_tx, out, in, sizeof(float));
        // The transform gives bins + 1 values. The last one is moved into the imaginary part of
        // the first, which is zero for real input, so entries 0 to bins - 1 hold the whole
        // spectrum.
        out[0].im = out[bins].re;
        out[bins].re = 0;
    }
    SDL_Rect column{s->spectrum_column, 0, 1, s->height};
    uint32_t* pixels;
    int pitch;
    if ( !SDL_LockTexture(s->visual_texture, &column, reinterpret_cast<void**>(&pixels), &pitch) )
    {
        // SDL gives the pitch in bytes and a pixel has four. The pointer starts one line below the
        // column and steps up before each write, so the lowest frequency ends up at the bottom.
        pitch >>= 2;
        pixels += pitch * s->height;
        AVComplexFloat *d0 = s->spectrum_out, *d1 = s->spectrum_out + (nb > 1 ? bins + 1 : 0);
        for ( int y = 0; y < s->height; y++ )
        {
            // The magnitude is divided by the root of bins, and a second root lifts quiet parts.
            // With 512 bins a magnitude of 1000000 becomes about 44194 and then 210. bins is never
            // less than the height, so y stays inside the results.
            double w = 1 / std::sqrt(static_cast<double>(bins));
            int a = static_cast<int>(
                std::sqrt(w * std::sqrt(d0[y].re * d0[y].re + d0[y].im * d0[y].im)));
            int b = nb > 1 ? static_cast<int>(std::sqrt(w * std::hypot(d1[y].re, d1[y].im))) : a;
            // The first channel goes to red, the second to green and their mean to blue; a level
            // above 255 would spill into the neighbouring colour.
            a = FFMIN(a, 255);
            b = FFMIN(b, 255);
            pixels -= pitch;
            *pixels = (a << 16) + (b << 8) + ((a + b) >> 1);
        }
        SDL_UnlockTexture(s->visual_texture);
    }
    SDL_RenderCopy(g_display.renderer, s->visual_texture, nullptr, nullptr);
    if ( !s->paused )
        s->spectrum_column++;
}

void draw_visualisation(PlayerState* s)
{
    // Finds the smallest power of two that is at least twice the height, so each line has a
    // frequency of its own. A height of 480 gives bits = 10, a block of 1024 samples and 512 bins,
    // of which the top 32 are not drawn.
    int bits = 1;
    while ( (1 << bits) < 2 * s->height )
        bits++;
    int bins = 1 << (bits - 1);
    int channels = s->device_params.layout.nb_channels;
    if ( channels <= 0 )
        return;
    bool waves = s->show_mode == SHOW_MODE_WAVES;
    int start = visual_start(s, channels, bins, waves);
    if ( waves )
        draw_waves(s, start, channels);
    else
        draw_spectrum(s, start, channels, bits, bins);
}

} // namespace

Uint32 sdl_format_of(AVPixelFormat format)
{
    for ( const TextureFormatRow& row : kTextureFormats )
        if ( row.format == format )
            return row.sdl_format;
    return SDL_PIXELFORMAT_UNKNOWN;
}

// Writes at most capacity - 1 formats and then the end mark, so capacity must be at least 1. The
// returned count leaves out the mark, and renderer formats without a table row are skipped.
int renderer_pixel_formats(AVPixelFormat* out, int capacity)
{
    int n = 0;
    const SDL_RendererInfo& info = g_display.renderer_info;
    for ( Uint32 i = 0; i < info.num_texture_formats && n < capacity - 1; i++ )
        for ( const TextureFormatRow& row : kTextureFormats )
            if ( row.sdl_format == info.texture_formats[i] )
            {
                out[n++] = row.format;
                break;
            }
    // SDL makes YUV textures on every renderer, converting them itself (with its vector code,
    // in the conversion mode set for the frame) where the renderer has no YUV textures of its
    // own, as the software renderer has not. That is cheaper than converting in the filter
    // chain first, and keeps the frame's colour space.
    for ( AVPixelFormat yuv : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUYV422, AV_PIX_FMT_UYVY422} )
        if ( n < capacity - 1 && std::find(out, out + n, yuv) == out + n )
            out[n++] = yuv;
    out[n] = AV_PIX_FMT_NONE;
    return n;
}

// Fits the picture to the full height first and falls back on the full width if that is too wide.
// A 640x480 picture with square pixels in a 1280x720 area becomes 960x720 at x = 160; in a 600x720
// area it becomes 600x450 at y = 135. Computed sides are rounded down to even, and neither side
// gets below 1.
SDL_Rect compute_display_rect(int left, int top, int area_width, int area_height, int picture_width,
                              int picture_height, AVRational sar)
{
    AVRational aspect = positive_sar(sar) ? sar : av_make_q(1, 1);
    aspect = av_mul_q(aspect, av_make_q(picture_width, picture_height));
    int64_t height = area_height;
    int64_t width = av_rescale(height, aspect.num, aspect.den) & ~1;
    if ( width > area_width )
    {
        width = area_width;
        height = av_rescale(width, aspect.den, aspect.num) & ~1;
    }
    SDL_Rect r;
    r.x = left + static_cast<int>((area_width - width) / 2);
    r.y = top + static_cast<int>((area_height - height) / 2);
    r.w = FFMAX(static_cast<int>(width), 1);
    r.h = FFMAX(static_cast<int>(height), 1);
    return r;
}

// With no limit in the options the picture keeps its own height and only the width follows the
// aspect: 720x576 at 16:15 gives 768x576. With one side given, the other is unlimited and follows
// from it.
void fit_default_window_size(int width, int height, AVRational sar)
{
    int max_width = g_options.screen_width.load();
    int max_height = g_options.screen_height.load();
    max_width = max_width ? max_width : INT_MAX;
    max_height = max_height ? max_height : INT_MAX;
    if ( max_width == INT_MAX && max_height == INT_MAX )
        max_height = height;
    SDL_Rect rect = compute_display_rect(0, 0, max_width, max_height, width, height, sar);
    g_display.default_width = rect.w;
    g_display.default_height = rect.h;
}

// A matching texture is kept with its content; clear zeroes only a newly created one. The spectrum
// depends on this, as it adds one column per drawing and needs the earlier ones. Otherwise the old
// texture is destroyed first, so *texture is null if the new one cannot be created.
int realloc_texture(SDL_Texture** texture, Uint32 format, int width, int height,
                    SDL_BlendMode blend, int clear)
{
    Uint32 current;
    int access, w, h;
    if ( *texture && !SDL_QueryTexture(*texture, &current, &access, &w, &h) && current == format &&
         w == width && h == height )
        return 0;
    if ( *texture )
        SDL_DestroyTexture(*texture);
    if ( !(*texture = SDL_CreateTexture(g_display.renderer, format, SDL_TEXTUREACCESS_STREAMING,
                                        width, height)) )
        return -1;
    if ( SDL_SetTextureBlendMode(*texture, blend) < 0 )
        return -1;
    if ( clear )
    {
        void* pixels;
        int pitch;
        if ( SDL_LockTexture(*texture, nullptr, &pixels, &pitch) < 0 )
            return -1;
        memset(pixels, 0, static_cast<size_t>(pitch) * height);
        SDL_UnlockTexture(*texture);
    }
    av_log(nullptr, AV_LOG_VERBOSE, "Created %dx%d texture with %s.\n", width, height,
           SDL_GetPixelFormatName(format));
    return 0;
}

// May be called repeatedly, since the freed pointers are set to null. The zero in spectrum_bits
// makes ensure_spectrum build everything anew.
void free_spectrum(PlayerState* s)
{
    av_tx_uninit(&s->spectrum_tx);
    s->spectrum_fn = nullptr;
    av_freep(&s->spectrum_in);
    av_freep(&s->spectrum_out);
    s->spectrum_bits = 0;
}

void draw_current_picture(PlayerState* s)
{
    if ( !s->width )
        show_window_first_time(s);
    // Needed before each drawing, because draw_waves leaves another colour behind and
    // SDL_RenderClear uses the current one.
    SDL_SetRenderDrawColor(g_display.renderer, 0, 0, 0, 255);
    // A visualisation needs sound: without an audio stream the video is drawn, whatever the show
    // mode says.
    if ( s->audio_stream && s->show_mode != SHOW_MODE_VIDEO )
    {
        SDL_RenderClear(g_display.renderer);
        draw_visualisation(s);
    }
    else if ( s->video_stream )
    {
        draw_video(s); // clears unless the picture covers the window
    }
    else
    {
        SDL_RenderClear(g_display.renderer);
    }
    SDL_RenderPresent(g_display.renderer);
    if ( s->audio_start_hold == 2 )
    {
        // Playback starts now that the first picture is on screen, sound and pictures alike:
        // the time the first drawing of the window took is no picture's delay.
        s->shown_frame_time = wall_time();
        release_held_audio(s);
    }
}

} // namespace reeler
