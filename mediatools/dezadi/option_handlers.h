// The handlers of the transcoder's option rows that do more than store a value.
#pragma once

namespace dezadi {

#define DZ_HANDLER(name) int name(void* context, const char* key, const char* arg)
DZ_HANDLER(opt_recording_timestamp);
DZ_HANDLER(opt_data_frames);
DZ_HANDLER(opt_video_frames);
DZ_HANDLER(opt_audio_frames);
DZ_HANDLER(opt_progress);
DZ_HANDLER(opt_timelimit);
DZ_HANDLER(opt_target);
DZ_HANDLER(opt_abort_on);
DZ_HANDLER(opt_qscale);
DZ_HANDLER(opt_profile);
DZ_HANDLER(opt_filter_threads);
DZ_HANDLER(opt_filter_complex);
DZ_HANDLER(opt_filter_complex_script);
DZ_HANDLER(opt_stats_period);
DZ_HANDLER(opt_attach);
DZ_HANDLER(opt_video_codec);
DZ_HANDLER(opt_audio_codec);
DZ_HANDLER(opt_subtitle_codec);
DZ_HANDLER(opt_data_codec);
DZ_HANDLER(opt_timecode);
DZ_HANDLER(opt_vstats);
DZ_HANDLER(opt_vstats_file);
DZ_HANDLER(opt_video_filters);
DZ_HANDLER(opt_audio_filters);
DZ_HANDLER(opt_old2new_tag);
DZ_HANDLER(opt_streamid);
DZ_HANDLER(opt_bitrate);
DZ_HANDLER(opt_show_hwaccels);
DZ_HANDLER(opt_audio_qscale);
DZ_HANDLER(opt_sdp_file);
DZ_HANDLER(opt_preset);
DZ_HANDLER(opt_qsv_device);
DZ_HANDLER(opt_init_hw_device);
DZ_HANDLER(opt_filter_hw_device);
DZ_HANDLER(opt_deprecated_noop);
DZ_HANDLER(opt_vsync);
#undef DZ_HANDLER

// The frame-rate mode that text names, without regard to case: passthrough 0, cfr 1, vfr 2,
// drop 4 (deprecated, said) and auto -1. 0, or -22 after saying that text is no value for
// output stream file_index:stream_index.
int parse_fps_mode(const char* text, int* mode, int file_index, int stream_index);

// Filtering, decoding and encoding stages are not part of this build: a command line that
// asks for a complex filtergraph fails with one clear message. 0 when none was asked for.
// Whether the text after a stream specifier starts a view specifier, which is refused (said
// on logctx): multi-view decoding does not exist in these libraries.
bool refuses_view_specifier(const char* rest, void* logctx);

// The -filter_complex graphs as one description (graphs joined with ';'), or null.
const char* complex_graph_description();

} // namespace dezadi
