// Pictures on screen: the display rectangle, the default window size, textures and the upload
// of decoded pictures, bitmap subtitles, and the waves and spectrum visualisations.
#pragma once

#include "mediatools/reeler/player_state.h"

namespace reeler {

void draw_current_picture(PlayerState* s);
SDL_Rect compute_display_rect(int left, int top, int area_width, int area_height, int picture_width,
                              int picture_height, AVRational sar);
void fit_default_window_size(int width, int height, AVRational sar);
int realloc_texture(SDL_Texture** texture, Uint32 format, int width, int height,
                    SDL_BlendMode blend, int clear);
// The SDL texture format of a pixel format, SDL_PIXELFORMAT_UNKNOWN when none matches.
Uint32 sdl_format_of(AVPixelFormat format);
// The pixel formats the renderer shows directly, in its order, ending with AV_PIX_FMT_NONE.
int renderer_pixel_formats(AVPixelFormat* out, int capacity);
// Frees the spectrum transform and its buffers.
void free_spectrum(PlayerState* s);

} // namespace reeler
