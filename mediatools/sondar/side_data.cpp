// Side data of packets, streams and frames.
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/dovi_meta.h>
#include <libavutil/film_grain_params.h>
#include <libavutil/hdr_dynamic_metadata.h>
#include <libavutil/hdr_dynamic_vivid_metadata.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/spherical.h>
#include <libavutil/timecode.h>
}

#include "mediatools/sondar/probe.h"

namespace sondar {
namespace {

// Views a side data payload as a T in place, or yields null when the payload is missing or shorter
// than T. A longer payload is accepted and its tail ignored. Nothing is copied, so the result
// lives only as long as the side data and relies on the payload being aligned for T. The printers
// that take a typed pointer test it for null or have it tested by their caller, so a short payload
// leaves a section with just its type line.
template <typename T>
const T* record(const uint8_t* data, size_t size)
{
    return data && size >= sizeof(T) ? reinterpret_cast<const T*>(data) : nullptr;
}

// Bounds an element count taken from the metadata to the capacity of the array it indexes. With a
// limit of 15, a count of 20 becomes 15 and -1 becomes 0. Callers usually print the raw count and
// loop over the clamped one, so the printed number can be larger than the number of items that
// follow.
int clamp_count(int value, int limit)
{
    return value < 0 ? 0 : value > limit ? limit : value;
}

// "Values" texts: items joined by single spaces.
class ValueList
{
public:
    // The text starts in the storage inside AVBPrint and moves to the heap as it grows, with no
    // size cap. The string pointer may therefore point into the object itself: keep a ValueList as
    // a local and don't copy it, or two objects would share one buffer and both would release it.
    ValueList() { av_bprint_init(&buf_, 1, AV_BPRINT_SIZE_UNLIMITED); }
    // A null result pointer tells libavutil to drop the text and free the heap buffer if there is
    // one.
    ~ValueList() { av_bprint_finalize(&buf_, nullptr); }
    // The arguments go on to a printf-style variadic call, so each must fit its conversion after
    // the usual promotions. 8-bit and 16-bit fields arrive as int, while 64-bit ones need the
    // explicit long long cast that the "%lli" callers make.
    template <typename... Args>
    void add(const char* fmt, Args... args)
    {
        // The length is zero only before the first item, so the space goes between items and not
        // at either end: 1, 2 and 3 give "1 2 3".
        if ( buf_.len )
            av_bprint_chars(&buf_, ' ', 1);
        av_bprintf(&buf_, fmt, args...);
    }
    // An empty list gives an empty string, not null. The pointer may change with the next add()
    // and dies with the list, so print it while the list is in scope.
    const char* text() const { return buf_.str; }

private:
    AVBPrint buf_;
};

// Shared by the packet and the frame dispatcher. The matrix is nine 32-bit integers, so a payload
// under 36 bytes prints nothing.
void print_display_matrix(Writer* w, const uint8_t* data, size_t size)
{
    if ( size < 9 * sizeof(int32_t) )
        return;
    // The copy gives an aligned int32_t array whatever the alignment of the payload.
    int32_t matrix[9];
    memcpy(matrix, data, sizeof(matrix));
    print_int_matrix_entry(w, "displaymatrix", matrix, 9, 3);
    double rotation = av_display_rotation_get(matrix);
    // libavutil returns NaN when the matrix is singular and has no angle. Converting NaN to an
    // integer is undefined, so it is replaced by 0 first. Other angles lose their fraction towards
    // zero: 89.9 prints as 89 and -89.9 as -89.
    print_int_entry(w, "rotation", std::isnan(rotation) ? 0 : static_cast<int64_t>(rotation));
}

// The two flags are independent: a record may carry the primaries, the luminance range, both or
// neither. The fields behind a clear flag hold no meaningful value and are left out instead of
// being printed as zeros.
void print_mastering_display(Writer* w, const AVMasteringDisplayMetadata* m)
{
    if ( !m )
        return;
    if ( m->has_primaries )
    {
        // The first index picks the primary in the order red, green, blue and the second picks x
        // or y.
        print_rational_entry(w, "red_x", m->display_primaries[0][0]);
        print_rational_entry(w, "red_y", m->display_primaries[0][1]);
        print_rational_entry(w, "green_x", m->display_primaries[1][0]);
        print_rational_entry(w, "green_y", m->display_primaries[1][1]);
        print_rational_entry(w, "blue_x", m->display_primaries[2][0]);
        print_rational_entry(w, "blue_y", m->display_primaries[2][1]);
        print_rational_entry(w, "white_point_x", m->white_point[0]);
        print_rational_entry(w, "white_point_y", m->white_point[1]);
    }
    if ( m->has_luminance )
    {
        print_rational_entry(w, "min_luminance", m->min_luminance);
        print_rational_entry(w, "max_luminance", m->max_luminance);
    }
}

// Both values are light levels in candelas per square metre. A null record, from a payload that
// was too short, prints nothing.
void print_content_light(Writer* w, const AVContentLightMetadata* m)
{
    if ( !m )
        return;
    print_int_entry(w, "max_content", m->MaxCLL);
    print_int_entry(w, "max_average", m->MaxFALL);
}

// Walks the processing windows three times, for geometry, brightness statistics and tone mapping,
// with the two display luminance grids in between. Entries go flat into the section the caller
// opened, with no subsection per window, so the same key repeats and only its position tells which
// window it belongs to. Reordering the loops would change what readers of the output see.
void print_hdr10_plus(Writer* w, const AVDynamicHDRPlus* m)
{
    if ( !m )
        return;
    // params has room for three windows. A count of 5 is still printed as 5 below, but only three
    // windows are walked.
    int windows = clamp_count(m->num_windows, 3);
    print_int_entry(w, "application version", m->application_version);
    print_int_entry(w, "num_windows", m->num_windows);
    // Starts at 1 because window 0 is the whole picture and has no corners or ellipse of its own.
    // With a single window this loop prints nothing.
    for ( int i = 1; i < windows; ++i )
    {
        const AVHDRPlusColorTransformParams& p = m->params[i];
        print_rational_entry(w, "window_upper_left_corner_x", p.window_upper_left_corner_x);
        print_rational_entry(w, "window_upper_left_corner_y", p.window_upper_left_corner_y);
        print_rational_entry(w, "window_lower_right_corner_x", p.window_lower_right_corner_x);
        print_rational_entry(w, "window_lower_right_corner_y", p.window_lower_right_corner_y);
        print_int_entry(w, "center_of_ellipse_x", p.center_of_ellipse_x);
        print_int_entry(w, "center_of_ellipse_y", p.center_of_ellipse_y);
        print_int_entry(w, "rotation_angle", p.rotation_angle);
        print_int_entry(w, "semimajor_axis_internal_ellipse", p.semimajor_axis_internal_ellipse);
        print_int_entry(w, "semimajor_axis_external_ellipse", p.semimajor_axis_external_ellipse);
        print_int_entry(w, "semiminor_axis_external_ellipse", p.semiminor_axis_external_ellipse);
        print_int_entry(w, "overlap_process_option", p.overlap_process_option);
    }
    print_rational_entry(w, "targeted_system_display_maximum_luminance",
                         m->targeted_system_display_maximum_luminance);
    if ( m->targeted_system_display_actual_peak_luminance_flag )
    {
        // The grid array is 25 by 25, so each dimension is clamped by itself. The entries come row
        // by row under one key: 2 rows and 3 columns give six entries, the first three from row 0.
        // A reader needs the two counts printed before them to rebuild the grid.
        int rows = clamp_count(m->num_rows_targeted_system_display_actual_peak_luminance, 25);
        int cols = clamp_count(m->num_cols_targeted_system_display_actual_peak_luminance, 25);
        print_int_entry(w, "num_rows_targeted_system_display_actual_peak_luminance",
                        m->num_rows_targeted_system_display_actual_peak_luminance);
        print_int_entry(w, "num_cols_targeted_system_display_actual_peak_luminance",
                        m->num_cols_targeted_system_display_actual_peak_luminance);
        for ( int r = 0; r < rows; ++r )
            for ( int c = 0; c < cols; ++c )
                print_rational_entry(w, "targeted_system_display_actual_peak_luminance",
                                     m->targeted_system_display_actual_peak_luminance[r][c]);
    }
    // Unlike the geometry loop this one includes window 0, since the whole picture has brightness
    // statistics too.
    for ( int i = 0; i < windows; ++i )
    {
        const AVHDRPlusColorTransformParams& p = m->params[i];
        // One entry for each of the three colour components, all under the same key.
        for ( int j = 0; j < 3; ++j )
            print_rational_entry(w, "maxscl", p.maxscl[j]);
        print_rational_entry(w, "average_maxrgb", p.average_maxrgb);
        print_int_entry(w, "num_distribution_maxrgb_percentiles",
                        p.num_distribution_maxrgb_percentiles);
        // The array holds 15 pairs. Each pair gives two entries in a row, the percentage and then
        // its percentile, and that alternation is what ties them together in the output.
        for ( int j = 0; j < clamp_count(p.num_distribution_maxrgb_percentiles, 15); ++j )
        {
            print_int_entry(w, "distribution_maxrgb_percentage",
                            p.distribution_maxrgb[j].percentage);
            print_rational_entry(w, "distribution_maxrgb_percentile",
                                 p.distribution_maxrgb[j].percentile);
        }
        print_rational_entry(w, "fraction_bright_pixels", p.fraction_bright_pixels);
    }
    // Same layout and limits as the targeted display grid above, but behind its own flag, so
    // either grid can appear without the other.
    if ( m->mastering_display_actual_peak_luminance_flag )
    {
        int rows = clamp_count(m->num_rows_mastering_display_actual_peak_luminance, 25);
        int cols = clamp_count(m->num_cols_mastering_display_actual_peak_luminance, 25);
        print_int_entry(w, "num_rows_mastering_display_actual_peak_luminance",
                        m->num_rows_mastering_display_actual_peak_luminance);
        print_int_entry(w, "num_cols_mastering_display_actual_peak_luminance",
                        m->num_cols_mastering_display_actual_peak_luminance);
        for ( int r = 0; r < rows; ++r )
            for ( int c = 0; c < cols; ++c )
                print_rational_entry(w, "mastering_display_actual_peak_luminance",
                                     m->mastering_display_actual_peak_luminance[r][c]);
    }
    for ( int i = 0; i < windows; ++i )
    {
        const AVHDRPlusColorTransformParams& p = m->params[i];
        // The knee point and the curve anchors have a meaning only when this window has tone
        // mapping. The anchor array holds 15 entries, hence the clamp.
        if ( p.tone_mapping_flag )
        {
            print_rational_entry(w, "knee_point_x", p.knee_point_x);
            print_rational_entry(w, "knee_point_y", p.knee_point_y);
            print_int_entry(w, "num_bezier_curve_anchors", p.num_bezier_curve_anchors);
            for ( int j = 0; j < clamp_count(p.num_bezier_curve_anchors, 15); ++j )
                print_rational_entry(w, "bezier_curve_anchors", p.bezier_curve_anchors[j]);
        }
        // Tested outside the tone mapping branch because a window can have a saturation weight
        // without a tone curve.
        if ( p.color_saturation_mapping_flag )
            print_rational_entry(w, "color_saturation_weight", p.color_saturation_weight);
    }
}

// Prints the decoder configuration as plain numbers, with no flag deciding which fields appear.
// Null, from a payload that was too short, prints nothing.
void print_dovi_configuration(Writer* w, const AVDOVIDecoderConfigurationRecord* c)
{
    if ( !c )
        return;
    print_int_entry(w, "dv_version_major", c->dv_version_major);
    print_int_entry(w, "dv_version_minor", c->dv_version_minor);
    print_int_entry(w, "dv_profile", c->dv_profile);
    print_int_entry(w, "dv_level", c->dv_level);
    print_int_entry(w, "rpu_present_flag", c->rpu_present_flag);
    print_int_entry(w, "el_present_flag", c->el_present_flag);
    print_int_entry(w, "bl_present_flag", c->bl_present_flag);
    print_int_entry(w, "dv_bl_signal_compatibility_id", c->dv_bl_signal_compatibility_id);
    // This release's record has no metadata-compression field: nothing is compressed.
    print_string_entry(w, "dv_md_compression", "none");
}

// Prints the frame packing through name lookups, apart from the inversion bit.
void print_stereo3d(Writer* w, const AVStereo3D* s)
{
    if ( !s )
        return;
    print_string_entry(w, "type", av_stereo3d_type_name(s->type));
    // The double negation turns the masked bit into 0 or 1, so the output doesn't depend on which
    // bit the flag occupies.
    print_int_entry(w, "inverted", !!(s->flags & AV_STEREO3D_FLAG_INVERT));
    print_string_entry(w, "view", libav_compat::stereo3d_view_name(s->view));
    // The lookup gets a constant 0, not a value from the record, so this entry doesn't vary with
    // the side data.
    print_string_entry(w, "primary_eye", libav_compat::stereo3d_primary_eye_name(0));
}

// par is read only for the tiled projection, where it must be non-null and hold the coded picture
// size. The orientation is printed for all projections.
void print_spherical(Writer* w, const AVCodecParameters* par, const AVSphericalMapping* s)
{
    if ( !s )
        return;
    print_string_entry(w, "projection", av_spherical_projection_name(s->projection));
    if ( s->projection == AV_SPHERICAL_CUBEMAP )
    {
        print_int_entry(w, "padding", s->padding);
    }
    else if ( s->projection == AV_SPHERICAL_EQUIRECTANGULAR_TILE )
    {
        size_t l, t, r, b;
        // The record stores the tile bounds as fixed-point fractions of the full picture. This
        // call turns them into pixel distances, which is why it needs the width and height.
        av_spherical_tile_bounds(s, par->width, par->height, &l, &t, &r, &b);
        print_int_entry(w, "bound_left", static_cast<int64_t>(l));
        print_int_entry(w, "bound_top", static_cast<int64_t>(t));
        print_int_entry(w, "bound_right", static_cast<int64_t>(r));
        print_int_entry(w, "bound_bottom", static_cast<int64_t>(b));
    }
    // The angles are 16.16 fixed-point degrees, so dividing by 65536 leaves whole degrees and
    // drops the fraction towards zero: 5931008 (90.5 degrees) prints as 90 and -98304 (-1.5
    // degrees) as -1.
    print_int_entry(w, "yaw", s->yaw / 65536);
    print_int_entry(w, "pitch", s->pitch / 65536);
    print_int_entry(w, "roll", s->roll / 65536);
}

// Precondition: fgp is non-null and its type lies between NONE and H274. print_frame_side_data
// checks both before the call. The common entries come first, then a component tree whose shape
// depends on the type; type NONE has no tree.
void print_film_grain(Writer* w, const AVFilmGrainParams* fgp)
{
    // Indexed directly by the type, so the order must follow the libavutil enum. Supporting
    // another type means extending this table together with the range check in the caller.
    static const char* const types[] = {"none", "av1", "h274"};
    print_string_entry(w, "type", types[fgp->type]);
    char seed[32];
    // The seed is unsigned and 64 bits wide. Formatting it as text keeps values of 2^63 and above
    // from turning negative, as they would in a signed 64-bit integer. The longest value has 20
    // digits, so 32 bytes are enough.
    snprintf(seed, sizeof(seed), "%llu", static_cast<unsigned long long>(fgp->seed));
    print_string_entry(w, "seed", seed);
    // This release keeps the colour description inside the H.274 parameters only, and no
    // frame size or subsampling at all.
    const AVFilmGrainH274Params* h274 =
        fgp->type == AV_FILM_GRAIN_PARAMS_H274 ? &fgp->codec.h274 : nullptr;
    // Covers two cases with one text: grain that isn't H.274, where no lookup is made, and a
    // lookup that returns null for a value it has no name for. An AV1 record thus prints "unknown"
    // for all four colour entries.
    auto name_or_unknown = [](const char* name) { return name ? name : "unknown"; };
    print_string_entry(w, "color_range",
                       name_or_unknown(h274 ? av_color_range_name(h274->color_range) : nullptr));
    print_string_entry(
        w, "color_primaries",
        name_or_unknown(h274 ? av_color_primaries_name(h274->color_primaries) : nullptr));
    print_string_entry(w, "color_trc",
                       name_or_unknown(h274 ? av_color_transfer_name(h274->color_trc) : nullptr));
    print_string_entry(w, "color_space",
                       name_or_unknown(h274 ? av_color_space_name(h274->color_space) : nullptr));

    if ( fgp->type == AV_FILM_GRAIN_PARAMS_AV1 )
    {
        const AVFilmGrainAOMParams& aom = fgp->codec.aom;
        print_int_entry(w, "chroma_scaling_from_luma", aom.chroma_scaling_from_luma);
        print_int_entry(w, "scaling_shift", aom.scaling_shift);
        print_int_entry(w, "ar_coeff_lag", aom.ar_coeff_lag);
        print_int_entry(w, "ar_coeff_shift", aom.ar_coeff_shift);
        print_int_entry(w, "grain_scale_shift", aom.grain_scale_shift);
        print_int_entry(w, "overlap_flag", aom.overlap_flag);
        print_int_entry(w, "limit_output_range", aom.limit_output_range);
        int lag = clamp_count(aom.ar_coeff_lag, 3);
        // The filter uses the samples already decoded around the current one: lag rows above of 2
        // * lag + 1 samples each, plus lag samples to the left. That sums to 2 * lag * (lag + 1),
        // so lag 2 gives 10 + 2 = 12 and lag 3 gives 24. Clamping lag to 3 keeps the total within
        // the coefficient arrays.
        int nb_coeffs = 2 * lag * (lag + 1);
        // Opened even when no component follows, so AV1 grain has this list in its output, if only
        // an empty one.
        open_section(w, nullptr, PROBE_SECTION_FRAME_SIDE_DATA_COMPONENTS);
        // Without scaling points no luma grain is applied, so the whole luma component is left
        // out, its filter coefficients included.
        if ( aom.num_y_points )
        {
            open_section(w, "Luma", PROBE_SECTION_FRAME_SIDE_DATA_COMPONENT);
            ValueList values, scalings, coeffs;
            for ( int i = 0; i < clamp_count(aom.num_y_points, 14); ++i )
            {
                // Each point is a pair of a sample value and its scaling. The pairs are split over
                // two lists of equal length, so item n of one belongs to item n of the other.
                values.add("%u", aom.y_points[i][0]);
                scalings.add("%u", aom.y_points[i][1]);
            }
            for ( int i = 0; i < nb_coeffs; ++i )
                coeffs.add("%d", aom.ar_coeffs_y[i]);
            print_string_entry(w, "y_points_value", values.text());
            print_string_entry(w, "y_points_scaling", scalings.text());
            print_string_entry(w, "ar_coeffs_y", coeffs.text());
            close_section(w);
        }
        for ( int uv = 0; uv < 2; ++uv )
        {
            // A chroma plane has grain if it has points of its own or takes its scaling from luma.
            // In the second case with no points of its own, the component is printed with empty
            // point lists but real coefficients.
            if ( !aom.num_uv_points[uv] && !aom.chroma_scaling_from_luma )
                continue;
            open_section(w, uv ? "Chroma Cr" : "Chroma Cb",
                         PROBE_SECTION_FRAME_SIDE_DATA_COMPONENT);
            ValueList values, scalings, coeffs;
            for ( int i = 0; i < clamp_count(aom.num_uv_points[uv], 10); ++i )
            {
                values.add("%u", aom.uv_points[uv][i][0]);
                scalings.add("%u", aom.uv_points[uv][i][1]);
            }
            // Chroma has one more coefficient, the weight of the luma grain, but only if there is
            // luma grain. With lag 3 that makes 25 items instead of 24, which is the full size of
            // the array.
            for ( int i = 0; i < nb_coeffs + !!aom.num_y_points; ++i )
                coeffs.add("%d", aom.ar_coeffs_uv[uv][i]);
            print_string_entry(w, "uv_points_value", values.text());
            print_string_entry(w, "uv_points_scaling", scalings.text());
            print_string_entry(w, "ar_coeffs_uv", coeffs.text());
            print_int_entry(w, "uv_mult", aom.uv_mult[uv]);
            print_int_entry(w, "uv_mult_luma", aom.uv_mult_luma[uv]);
            print_int_entry(w, "uv_offset", aom.uv_offset[uv]);
            close_section(w);
        }
        close_section(w);
    }
    else if ( h274 )
    {
        print_int_entry(w, "model_id", h274->model_id);
        print_int_entry(w, "blending_mode_id", h274->blending_mode_id);
        print_int_entry(w, "log2_scale_factor", h274->log2_scale_factor);
        static const char* const names[] = {"Luma", "Chroma Cb", "Chroma Cr"};
        open_section(w, nullptr, PROBE_SECTION_FRAME_SIDE_DATA_COMPONENTS);
        for ( int c = 0; c < 3; ++c )
        {
            // Components without a model are skipped, so the list may hold fewer than three. The
            // header, not the position, tells which one an entry describes.
            if ( !h274->component_model_present[c] )
                continue;
            open_section(w, names[c], PROBE_SECTION_FRAME_SIDE_DATA_COMPONENT);
            // Both chroma planes share one bit depth, so c only decides between the luma and the
            // chroma field and key.
            print_int_entry(w, c ? "bit_depth_chroma" : "bit_depth_luma",
                            c ? h274->bit_depth_chroma : h274->bit_depth_luma);
            open_section(w, nullptr, PROBE_SECTION_FRAME_SIDE_DATA_PIECES);
            // One piece for each intensity interval. The arrays hold 256 intervals with up to six
            // model values each, which is where the two clamps come from.
            for ( int i = 0; i < clamp_count(h274->num_intensity_intervals[c], 256); ++i )
            {
                open_section(w, "Intensity Interval", PROBE_SECTION_FRAME_SIDE_DATA_PIECE);
                print_int_entry(w, "intensity_interval_lower_bound",
                                h274->intensity_interval_lower_bound[c][i]);
                print_int_entry(w, "intensity_interval_upper_bound",
                                h274->intensity_interval_upper_bound[c][i]);
                // Declared inside the loop so that each interval starts with an empty list.
                ValueList values;
                for ( int j = 0; j < clamp_count(h274->num_model_values[c], 6); ++j )
                    values.add("%d", h274->comp_model_value[c][i][j]);
                print_string_entry(w, "comp_model_value", values.text());
                close_section(w);
            }
            // Two sections end here, innermost first: the list of pieces, then the component.
            close_section(w);
            close_section(w);
        }
        close_section(w);
    }
}

// Takes the whole side data rather than a typed pointer because the payload is a small head
// followed by three blocks at offsets stored in that head, and checking them needs the total size.
// The header and mapping fields come first, then the curves in their own component list, then the
// colour fields back at the level of the side data section.
void print_dovi_metadata(Writer* w, const AVFrameSideData* sd)
{
    const AVDOVIMetadata* meta = record<AVDOVIMetadata>(sd->data, sd->size);
    // The null test must come first, since the offsets are read through meta. Each block has to
    // end within the payload: its offset plus its struct size may equal the size but not exceed
    // it. If one block doesn't fit, nothing is printed from the other two either.
    if ( !meta || meta->header_offset + sizeof(AVDOVIRpuDataHeader) > sd->size ||
         meta->mapping_offset + sizeof(AVDOVIDataMapping) > sd->size ||
         meta->color_offset + sizeof(AVDOVIColorMetadata) > sd->size )
        return;
    // The accessors only add the stored offset to meta, so the three pointers refer into sd->data
    // and rest on the bounds check above.
    const AVDOVIRpuDataHeader* h = av_dovi_get_header(meta);
    const AVDOVIDataMapping* m = av_dovi_get_mapping(meta);
    const AVDOVIColorMetadata* c = av_dovi_get_color(meta);
    print_int_entry(w, "rpu_type", h->rpu_type);
    print_int_entry(w, "rpu_format", h->rpu_format);
    print_int_entry(w, "vdr_rpu_profile", h->vdr_rpu_profile);
    print_int_entry(w, "vdr_rpu_level", h->vdr_rpu_level);
    print_int_entry(w, "chroma_resampling_explicit_filter_flag",
                    h->chroma_resampling_explicit_filter_flag);
    print_int_entry(w, "coef_data_type", h->coef_data_type);
    print_int_entry(w, "coef_log2_denom", h->coef_log2_denom);
    print_int_entry(w, "vdr_rpu_normalized_idc", h->vdr_rpu_normalized_idc);
    print_int_entry(w, "bl_video_full_range_flag", h->bl_video_full_range_flag);
    print_int_entry(w, "bl_bit_depth", h->bl_bit_depth);
    print_int_entry(w, "el_bit_depth", h->el_bit_depth);
    print_int_entry(w, "vdr_bit_depth", h->vdr_bit_depth);
    print_int_entry(w, "spatial_resampling_filter_flag", h->spatial_resampling_filter_flag);
    print_int_entry(w, "el_spatial_resampling_filter_flag", h->el_spatial_resampling_filter_flag);
    print_int_entry(w, "disable_residual_flag", h->disable_residual_flag);

    print_int_entry(w, "vdr_rpu_id", m->vdr_rpu_id);
    print_int_entry(w, "mapping_color_space", m->mapping_color_space);
    print_int_entry(w, "mapping_chroma_format_idc", m->mapping_chroma_format_idc);
    print_int_entry(w, "nlq_method_idc", m->nlq_method_idc);
    // The number is printed just above, so a method without a name here can still be identified
    // from the output.
    print_string_entry(w, "nlq_method_idc_name",
                       m->nlq_method_idc == AV_DOVI_NLQ_NONE        ? "none"
                       : m->nlq_method_idc == AV_DOVI_NLQ_LINEAR_DZ ? "linear_dz"
                                                                    : "unknown");
    print_int_entry(w, "num_x_partitions", m->num_x_partitions);
    print_int_entry(w, "num_y_partitions", m->num_y_partitions);

    open_section(w, nullptr, PROBE_SECTION_FRAME_SIDE_DATA_COMPONENTS);
    for ( int comp = 0; comp < 3; ++comp )
    {
        const AVDOVIReshapingCurve& curve = m->curves[comp];
        // A curve of N pieces has N + 1 pivots, hence a limit one above the maximum number of
        // pieces.
        int pivots = clamp_count(curve.num_pivots, AV_DOVI_MAX_PIECES + 1);
        open_section(w, "Reshaping curve", PROBE_SECTION_FRAME_SIDE_DATA_COMPONENT);
        ValueList pivot_list;
        for ( int i = 0; i < pivots; ++i )
            pivot_list.add("%u", curve.pivots[i]);
        print_string_entry(w, "pivots", pivot_list.text());
        open_section(w, nullptr, PROBE_SECTION_FRAME_SIDE_DATA_PIECES);
        // Neighbouring pivots enclose one piece, so 3 pivots give 2 pieces. With 0 or 1 pivots the
        // bound is -1 or 0 and, as the arithmetic is signed, the loop doesn't run.
        for ( int i = 0; i < pivots - 1; ++i )
        {
            int method = curve.mapping_idc[i];
            const char* header = method == AV_DOVI_MAPPING_POLYNOMIAL ? "Polynomial mapping"
                                 : method == AV_DOVI_MAPPING_MMR      ? "MMR mapping"
                                                                      : "Unknown mapping";
            open_section(w, header, PROBE_SECTION_FRAME_SIDE_DATA_PIECE);
            print_int_entry(w, "mapping_idc", method);
            if ( method == AV_DOVI_MAPPING_POLYNOMIAL )
            {
                print_string_entry(w, "mapping_idc_name", "polynomial");
                print_int_entry(w, "poly_order", curve.poly_order[i]);
                ValueList coefs;
                // A polynomial of order n has n + 1 coefficients, counting the constant: order 1
                // prints two and order 2 prints three, which is all the array holds.
                for ( int j = 0; j < clamp_count(curve.poly_order[i] + 1, 3); ++j )
                    coefs.add("%lli", static_cast<long long>(curve.poly_coef[i][j]));
                print_string_entry(w, "poly_coef", coefs.text());
            }
            else if ( method == AV_DOVI_MAPPING_MMR )
            {
                print_string_entry(w, "mapping_idc_name", "mmr");
                print_int_entry(w, "mmr_order", curve.mmr_order[i]);
                print_int_entry(w, "mmr_constant", curve.mmr_constant[i]);
                ValueList coefs;
                // Each order adds a group of seven coefficients and the groups are written one
                // after another, so order 2 gives 14 items. The constant term isn't among them; it
                // has its own entry above.
                for ( int j = 0; j < clamp_count(curve.mmr_order[i], 3); ++j )
                    for ( int k = 0; k < 7; ++k )
                        coefs.add("%lli", static_cast<long long>(curve.mmr_coef[i][j][k]));
                print_string_entry(w, "mmr_coef", coefs.text());
            }
            else
            {
                print_string_entry(w, "mapping_idc_name", "unknown");
            }
            close_section(w);
        }
        // The list of pieces must be closed before the entries below, or they would land inside it
        // instead of in the component.
        close_section(w);
        // The deadzone fields belong to one method only. Another value that isn't NONE gets just
        // the offset and the maximum.
        if ( m->nlq_method_idc != AV_DOVI_NLQ_NONE )
        {
            const AVDOVINLQParams& nlq = m->nlq[comp];
            print_int_entry(w, "nlq_offset", nlq.nlq_offset);
            print_int_entry(w, "vdr_in_max", static_cast<int64_t>(nlq.vdr_in_max));
            if ( m->nlq_method_idc == AV_DOVI_NLQ_LINEAR_DZ )
            {
                print_int_entry(w, "linear_deadzone_slope",
                                static_cast<int64_t>(nlq.linear_deadzone_slope));
                print_int_entry(w, "linear_deadzone_threshold",
                                static_cast<int64_t>(nlq.linear_deadzone_threshold));
            }
        }
        close_section(w);
    }
    close_section(w);

    print_int_entry(w, "dm_metadata_id", c->dm_metadata_id);
    print_int_entry(w, "scene_refresh_flag", c->scene_refresh_flag);
    // Joins n fractions in one entry, written as stored and not reduced, such as "8192/8192
    // 0/8192". n must not exceed the length of the array passed in, as nothing here checks it.
    auto rationals = [&](const char* key, const AVRational* values, int n) {
        ValueList list;
        for ( int i = 0; i < n; ++i )
            list.add("%d/%d", values[i].num, values[i].den);
        print_string_entry(w, key, list.text());
    };
    rationals("ycc_to_rgb_matrix", c->ycc_to_rgb_matrix, 9);
    rationals("ycc_to_rgb_offset", c->ycc_to_rgb_offset, 3);
    rationals("rgb_to_lms_matrix", c->rgb_to_lms_matrix, 9);
    print_int_entry(w, "signal_eotf", c->signal_eotf);
    print_int_entry(w, "signal_eotf_param0", c->signal_eotf_param0);
    print_int_entry(w, "signal_eotf_param1", c->signal_eotf_param1);
    print_int_entry(w, "signal_eotf_param2", c->signal_eotf_param2);
    print_int_entry(w, "signal_bit_depth", c->signal_bit_depth);
    print_int_entry(w, "signal_color_space", c->signal_color_space);
    print_int_entry(w, "signal_chroma_format", c->signal_chroma_format);
    print_int_entry(w, "signal_full_range_flag", c->signal_full_range_flag);
    print_int_entry(w, "source_min_pq", c->source_min_pq);
    print_int_entry(w, "source_max_pq", c->source_max_pq);
    print_int_entry(w, "source_diagonal", c->source_diagonal);
}

// Goes over the windows twice, first for the brightness statistics of all of them and then for
// their tone mapping and saturation. The entries are flat and the keys repeat, so their order is
// what links a value to its window.
void print_hdr_vivid(Writer* w, const AVDynamicHDRVivid* m)
{
    if ( !m )
        return;
    int windows = clamp_count(m->num_windows, 3);
    print_int_entry(w, "system_start_code", m->system_start_code);
    print_int_entry(w, "num_windows", m->num_windows);
    for ( int i = 0; i < windows; ++i )
    {
        const AVHDRVividColorTransformParams& p = m->params[i];
        print_rational_entry(w, "minimum_maxrgb", p.minimum_maxrgb);
        print_rational_entry(w, "average_maxrgb", p.average_maxrgb);
        print_rational_entry(w, "variance_maxrgb", p.variance_maxrgb);
        print_rational_entry(w, "maximum_maxrgb", p.maximum_maxrgb);
    }
    for ( int i = 0; i < windows; ++i )
    {
        const AVHDRVividColorTransformParams& p = m->params[i];
        print_int_entry(w, "tone_mapping_mode_flag", p.tone_mapping_mode_flag);
        if ( p.tone_mapping_mode_flag )
        {
            print_int_entry(w, "tone_mapping_param_num", p.tone_mapping_param_num);
            // tm_params has room for two parameter sets, so a larger count is printed as it is but
            // only two sets are walked.
            for ( int j = 0; j < clamp_count(p.tone_mapping_param_num, 2); ++j )
            {
                const AVHDRVividColorToneMappingParams& tm = p.tm_params[j];
                print_rational_entry(w, "targeted_system_display_maximum_luminance",
                                     tm.targeted_system_display_maximum_luminance);
                print_int_entry(w, "base_enable_flag", tm.base_enable_flag);
                // The base curve and the spline below have separate flags, so a parameter set may
                // have one, both or neither.
                if ( tm.base_enable_flag )
                {
                    print_rational_entry(w, "base_param_m_p", tm.base_param_m_p);
                    print_rational_entry(w, "base_param_m_m", tm.base_param_m_m);
                    print_rational_entry(w, "base_param_m_a", tm.base_param_m_a);
                    print_rational_entry(w, "base_param_m_b", tm.base_param_m_b);
                    print_rational_entry(w, "base_param_m_n", tm.base_param_m_n);
                    print_int_entry(w, "base_param_k1", tm.base_param_k1);
                    print_int_entry(w, "base_param_k2", tm.base_param_k2);
                    print_int_entry(w, "base_param_k3", tm.base_param_k3);
                    print_int_entry(w, "base_param_Delta_enable_mode",
                                    tm.base_param_Delta_enable_mode);
                    print_rational_entry(w, "base_param_Delta", tm.base_param_Delta);
                }
                // This release records one spline set per parameter set.
                print_int_entry(w, "3Spline_enable_flag", tm.three_Spline_enable_flag);
                if ( tm.three_Spline_enable_flag )
                {
                    print_int_entry(w, "3Spline_num", tm.three_Spline_num);
                    print_int_entry(w, "3Spline_TH_mode", tm.three_Spline_TH_mode);
                    // Only threshold modes 0 and 2 print this extra value. For other modes the
                    // entry is absent, while the remaining spline entries are printed regardless
                    // of mode.
                    if ( tm.three_Spline_TH_mode == 0 || tm.three_Spline_TH_mode == 2 )
                        print_rational_entry(w, "3Spline_TH_enable_MB",
                                             tm.three_Spline_TH_enable_MB);
                    print_rational_entry(w, "3Spline_TH_enable", tm.three_Spline_TH_enable);
                    print_rational_entry(w, "3Spline_TH_Delta1", tm.three_Spline_TH_Delta1);
                    print_rational_entry(w, "3Spline_TH_Delta2", tm.three_Spline_TH_Delta2);
                    print_rational_entry(w, "3Spline_enable_Strength",
                                         tm.three_Spline_enable_Strength);
                }
            }
        }
        // Printed for each window, whether or not it has tone mapping. The gains array holds eight
        // entries.
        print_int_entry(w, "color_saturation_mapping_flag", p.color_saturation_mapping_flag);
        if ( p.color_saturation_mapping_flag )
        {
            print_int_entry(w, "color_saturation_num", p.color_saturation_num);
            for ( int j = 0; j < clamp_count(p.color_saturation_num, 8); ++j )
                print_rational_entry(w, "color_saturation_gain", p.color_saturation_gain[j]);
        }
    }
}

// Precondition: the payload is exactly 16 bytes, which the caller checks, because the copy below
// reads four words without looking at the size. stream must be non-null if there is a timecode to
// print.
void print_s12m_timecodes(Writer* w, const AVFrameSideData* sd, const AVStream* stream)
{
    uint32_t tc[4];
    memcpy(tc, sd->data, sizeof(tc));
    // Word 0 is the number of timecodes and words 1 to 3 hold them. A count of 7 is cut to 3, and
    // one too big for int turns negative in the conversion and becomes 0, which leaves an empty
    // list.
    int count = clamp_count(static_cast<int>(tc[0]), 3);
    open_section(w, nullptr, PROBE_SECTION_TIMECODES);
    for ( int i = 1; i <= count; ++i )
    {
        char buf[AV_TIMECODE_STR_SIZE];
        // The frame rate matters because above 30 fps SMPTE timecodes count frame pairs and mark
        // the second frame with a separate bit. The final zeros leave the drop-frame and field
        // bits in effect.
        av_timecode_make_smpte_tc_string2(buf, stream->avg_frame_rate, tc[i], 0, 0);
        open_section(w, nullptr, PROBE_SECTION_TIMECODE);
        print_string_entry(w, "value", buf);
        close_section(w);
    }
    close_section(w);
}

} // namespace

// Opens the item's section and leaves it open, so the caller must close it and can add entries of
// its own before that. print_frame_side_data differs in closing its own. section_id lets one
// function serve the different places where packet side data is listed.
void print_packet_side_data(Writer* w, const AVCodecParameters* par, const AVPacketSideData* sd,
                            int section_id)
{
    const char* name = av_packet_side_data_name(sd->type);
    open_section(w, sd, section_id);
    print_string_entry(w, "side_data_type", name ? name : "unknown");
    const uint8_t* data = sd->data;
    size_t size = sd->size;
    switch ( sd->type )
    {
        case AV_PKT_DATA_DISPLAYMATRIX:
            print_display_matrix(w, data, size);
            break;
        case AV_PKT_DATA_STEREO3D:
            print_stereo3d(w, record<AVStereo3D>(data, size));
            break;
        case AV_PKT_DATA_AUDIO_SERVICE_TYPE:
            // The payload is an enum stored in the byte order of the host, so it is read natively,
            // unlike the fixed little-endian fields of the skip samples record.
            if ( size >= 4 )
                print_int_entry(w, "service_type", static_cast<int32_t>(AV_RN32(data)));
            break;
        case AV_PKT_DATA_CPB_PROPERTIES:
            if ( const auto* cpb = record<AVCPBProperties>(data, size) )
            {
                print_int_entry(w, "max_bitrate", cpb->max_bitrate);
                print_int_entry(w, "min_bitrate", cpb->min_bitrate);
                print_int_entry(w, "avg_bitrate", cpb->avg_bitrate);
                print_int_entry(w, "buffer_size", cpb->buffer_size);
                print_int_entry(w, "vbv_delay", static_cast<int64_t>(cpb->vbv_delay));
            }
            break;
        case AV_PKT_DATA_SKIP_SAMPLES:
            // The record has a fixed layout of exactly 10 bytes: two little-endian 32-bit counts,
            // for the start and the end, then one reason byte for each. The bytes 00 04 00 00 read
            // as 1024 samples on every host. Another size prints nothing.
            if ( size == 10 )
            {
                print_int_entry(w, "skip_samples", static_cast<int32_t>(AV_RL32(data)));
                print_int_entry(w, "discard_padding", static_cast<int32_t>(AV_RL32(data + 4)));
                print_int_entry(w, "skip_reason", data[8]);
                print_int_entry(w, "discard_reason", data[9]);
            }
            break;
        case AV_PKT_DATA_WEBVTT_IDENTIFIER:
        case AV_PKT_DATA_WEBVTT_SETTINGS:
            // The dump depends on the show_data setting, while the hash function is called either
            // way.
            if ( g_settings.show_data )
                print_data_dump_entry(w, "data", data, static_cast<int>(size));
            print_data_hash_entry(w, "data_hash", data, static_cast<int>(size));
            break;
        case AV_PKT_DATA_MPEGTS_STREAM_ID:
            if ( size > 0 )
                print_int_entry(w, "id", data[0]);
            break;
        case AV_PKT_DATA_MASTERING_DISPLAY_METADATA:
            print_mastering_display(w, record<AVMasteringDisplayMetadata>(data, size));
            break;
        case AV_PKT_DATA_SPHERICAL:
            print_spherical(w, par, record<AVSphericalMapping>(data, size));
            break;
        case AV_PKT_DATA_CONTENT_LIGHT_LEVEL:
            print_content_light(w, record<AVContentLightMetadata>(data, size));
            break;
        case AV_PKT_DATA_AFD:
            if ( size > 0 )
                print_int_entry(w, "active_format", data[0]);
            break;
        case AV_PKT_DATA_DOVI_CONF:
            print_dovi_configuration(w, record<AVDOVIDecoderConfigurationRecord>(data, size));
            break;
        case AV_PKT_DATA_DYNAMIC_HDR10_PLUS:
            print_hdr10_plus(w, record<AVDynamicHDRPlus>(data, size));
            break;
        // Types without a case still show up in the output, with the type entry printed above and
        // nothing more.
        default:
            break;
    }
}

// Opens and closes its own section, so the cases must leave through break: a return in the middle
// would skip the close and nest all later output one level too deep. stream is used only for the
// SMPTE timecodes.
void print_frame_side_data(Writer* w, const AVFrameSideData* sd, const AVStream* stream)
{
    const char* name = av_frame_side_data_name(sd->type);
    open_section(w, sd, PROBE_SECTION_FRAME_SIDE_DATA);
    print_string_entry(w, "side_data_type", name ? name : "unknown");
    const uint8_t* data = sd->data;
    size_t size = sd->size;
    switch ( sd->type )
    {
        case AV_FRAME_DATA_DISPLAYMATRIX:
            print_display_matrix(w, data, size);
            break;
        case AV_FRAME_DATA_AFD:
            if ( size > 0 )
                print_int_entry(w, "active_format", data[0]);
            break;
        case AV_FRAME_DATA_MASTERING_DISPLAY_METADATA:
            print_mastering_display(w, record<AVMasteringDisplayMetadata>(data, size));
            break;
        case AV_FRAME_DATA_GOP_TIMECODE:
            if ( size >= 8 )
            {
                char buf[AV_TIMECODE_STR_SIZE];
                uint64_t value;
                // The payload is a 64-bit integer, copied out to avoid an unaligned read. The MPEG
                // GOP timecode takes up just its low 25 bits, so narrowing to 32 bits loses
                // nothing of it.
                memcpy(&value, data, sizeof(value));
                print_string_entry(
                    w, "timecode",
                    av_timecode_make_mpeg_tc_string(buf, static_cast<uint32_t>(value)));
            }
            break;
        case AV_FRAME_DATA_CONTENT_LIGHT_LEVEL:
            print_content_light(w, record<AVContentLightMetadata>(data, size));
            break;
        case AV_FRAME_DATA_ICC_PROFILE:
        {
            // The profile name is optional metadata attached to the side data. Without it only the
            // size in bytes is printed; the profile's own bytes are not written out.
            const AVDictionaryEntry* e =
                av_dict_get(sd->metadata, "name", nullptr, AV_DICT_MATCH_CASE);
            if ( e )
                print_string_entry(w, e->key, e->value);
            print_int_entry(w, "size", static_cast<int64_t>(size));
            break;
        }
        case AV_FRAME_DATA_S12M_TIMECODE:
            // print_s12m_timecodes copies 16 bytes unchecked, so this test has to stay in front of
            // it.
            if ( size == 16 )
                print_s12m_timecodes(w, sd, stream);
            break;
        case AV_FRAME_DATA_DYNAMIC_HDR_PLUS:
            print_hdr10_plus(w, record<AVDynamicHDRPlus>(data, size));
            break;
        case AV_FRAME_DATA_FILM_GRAIN_PARAMS:
            if ( const auto* fgp = record<AVFilmGrainParams>(data, size) )
            {
                // print_film_grain uses the type as a table index, so a value outside the known
                // range must stop here. The section then holds only the side data type.
                if ( fgp->type >= AV_FILM_GRAIN_PARAMS_NONE &&
                     fgp->type <= AV_FILM_GRAIN_PARAMS_H274 )
                    print_film_grain(w, fgp);
            }
            break;
        case AV_FRAME_DATA_DOVI_METADATA:
            print_dovi_metadata(w, sd);
            break;
        case AV_FRAME_DATA_DYNAMIC_HDR_VIVID:
            print_hdr_vivid(w, record<AVDynamicHDRVivid>(data, size));
            break;
        default:
            break;
    }
    close_section(w);
}

// Prints an array of side data as a list section with one item section per element. The list is
// opened even for a count of 0, in which case side_data isn't read and the output has an empty
// list.
void print_packet_side_data_list(Writer* w, const AVCodecParameters* par,
                                 const AVPacketSideData* side_data, int count, int list_id,
                                 int item_id)
{
    open_section(w, nullptr, list_id);
    for ( int i = 0; i < count; ++i )
    {
        print_packet_side_data(w, par, &side_data[i], item_id);
        // Closes the item that print_packet_side_data left open. Without it each element would
        // nest inside the one before.
        close_section(w);
    }
    close_section(w);
}

} // namespace sondar
