// Which streams an output gets (explicit maps, the best stream of each type, attachments)
// and how each one is set up. Only stream copy is built: a stream that needs an encoder
// fails with one clear message.
#include "mediatools/dezadi/option_handlers.h"
#include "mediatools/dezadi/thread_queue.h"
#include "mediatools/dezadi/transcode_stage.h"
#include "mediatools/dezadi/transcoder.h"

#include "mediatools/cli_common/platform.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <set>
#include <string>

namespace dezadi {

using namespace cli_common;

namespace {

// Decides which streams an output file gets and builds each of them. create_output_streams first
// places the unlabelled graph outputs, then follows either the explicit maps or the best choice
// per media type, and adds attachments last; these routes end in output_stream_create. That
// function registers the stream with muxer and scheduler, reads its options and connects it to its
// input either directly, for stream copy, or through a transcode stage. The filter description is
// parsed anew wherever it is needed, while the chosen graph inputs and the labels already used are
// kept in variables shared by all outputs.
constexpr int kScorePackets = 100000000;
// Weighed against pixel counts: a default 1920x1080 stream scores 2073600 + 5000000 = 7073600 and
// beats an unflagged one of the same size, but loses to an unflagged 3840x2160 stream with
// 8294400. Having received packets outweighs both.
constexpr int kScoreDefault = 5000000;

const char* output_stream_item_name(void* obj)
{
    return static_cast<OutputStream*>(obj)->log_name;
}
const AVClass output_stream_class =
    make_log_class("OutputStream", output_stream_item_name, 0, AV_CLASS_CATEGORY_MUXER);

// A stream the user has discarded entirely must not be picked by any automatic choice.
bool is_candidate(const InputStream* ist)
{
    return ist->user_discard != AVDISCARD_ALL;
}

// Reads a video rate option's text, when given, into rate: 0, or -22 with the reason logged.
int parse_stream_rate(OutputStream* ost, const char* text, const char* what, AVRational* rate)
{
    // Without a text the rate keeps the zeros of the freshly allocated stream, and a zero
    // numerator is what later code reads as "not set".
    if ( !text )
        return 0;
    if ( av_parse_video_rate(rate, text) < 0 )
    {
        av_log(ost, AV_LOG_FATAL, "Invalid %s value: %s\n", what, text);
        return AVERROR(EINVAL);
    }
    return check_frame_rate(ost, *rate, text) < 0 ? AVERROR(EINVAL) : 0;
}

// Adds the bonuses to a size value, which is a pixel or channel count. A default 640x480 stream
// that has delivered packets gets 307200 + 100000000 + 5000000 = 105307200.
int base_score(const InputStream* ist, int value)
{
    int score = value;
    if ( ist->st->event_flags & AVSTREAM_EVENT_FLAG_NEW_PACKETS )
        score += kScorePackets;
    if ( ist->st->disposition & AV_DISPOSITION_DEFAULT )
        score += kScoreDefault;
    return score;
}

// Finds the best stream of a type in two rounds, first within each input file and then between the
// files' winners. Both comparisons are strict, so the earlier stream wins a tie and a score of 0
// is never chosen.
int select_best(OutputFile* of, FileOptions* o, AVMediaType type, bool apic_only)
{
    InputStream* best = nullptr;
    int64_t best_score = 0;
    for ( int j = 0; j < nb_input_files; j++ )
    {
        InputFile* ifile = input_files[j];
        InputStream* file_best = nullptr;
        int file_best_score = 0;
        for ( int i = 0; i < ifile->nb_streams; i++ )
        {
            InputStream* ist = ifile->streams[i];
            if ( ist->st->codecpar->codec_type != type || !is_candidate(ist) )
                continue;
            bool pic = ist->st->disposition & AV_DISPOSITION_ATTACHED_PIC;
            // Video is compared by picture area, everything else by its number of channels.
            int value = type == AVMEDIA_TYPE_VIDEO
                            ? ist->st->codecpar->width * ist->st->codecpar->height
                            : ist->st->codecpar->ch_layout.nb_channels;
            int score;
            // When the format takes video only as cover pictures, ordinary video streams are not
            // considered at all.
            if ( type == AVMEDIA_TYPE_VIDEO && apic_only )
            {
                if ( !pic )
                    continue;
                score = base_score(ist, value);
            }
            else
            {
                // An attached picture gets the lowest score that can still win, so it is chosen
                // only when there is no real video to take.
                score = (type == AVMEDIA_TYPE_VIDEO && pic) ? 1 : base_score(ist, value);
            }
            if ( score > file_best_score )
            {
                file_best_score = score;
                file_best = ist;
            }
        }
        if ( !file_best )
            continue;
        bool pic = file_best->st->disposition & AV_DISPOSITION_ATTACHED_PIC;
        // The default flag counts only inside its own file. A default 1280x720 stream of one input
        // goes into the second round with 921600 and loses to a 1920x1080 stream of another. The
        // extra test skips pictures that scored 1, since they never received the bonus.
        if ( (file_best->st->disposition & AV_DISPOSITION_DEFAULT) &&
             (apic_only || !pic || type != AVMEDIA_TYPE_VIDEO) )
            file_best_score -= kScoreDefault;
        if ( file_best_score > best_score )
        {
            best_score = file_best_score;
            best = file_best;
        }
    }
    // Finding nothing is no error here; create_output_streams complains later if the file ends up
    // with no stream at all.
    return best ? output_stream_create(of, o, type, best, nullptr) : 0;
}

int select_auto_video(OutputFile* of, FileOptions* o)
{
    AVFormatContext* oc = of->fc;
    // A format without a default video codec for this name gets no automatic video stream.
    if ( av_guess_codec(oc->oformat, nullptr, of->url, nullptr, AVMEDIA_TYPE_VIDEO) ==
         AV_CODEC_ID_NONE )
        return 0;
    // Some audio formats, MP3 among them, answer the query with this tag to say that they store
    // video only as attached pictures.
    bool apic =
        avformat_query_codec(oc->oformat, oc->oformat->video_codec, 0) == MKTAG('A', 'P', 'I', 'C');
    return select_best(of, o, AVMEDIA_TYPE_VIDEO, apic);
}

int select_auto_audio(OutputFile* of, FileOptions* o)
{
    if ( av_guess_codec(of->fc->oformat, nullptr, of->url, nullptr, AVMEDIA_TYPE_AUDIO) ==
         AV_CODEC_ID_NONE )
        return 0;
    return select_best(of, o, AVMEDIA_TYPE_AUDIO, false);
}

// Takes the first usable subtitle stream of all inputs and stops. A codec named by the user
// accepts any of them; otherwise the source has to be of the same kind as the format's default
// encoder.
int select_auto_subtitle(OutputFile* of, FileOptions* o)
{
    AVFormatContext* oc = of->fc;
    const char* name = stream_option_for_media_letter(&o->codec_names, 's');
    const AVCodec* enc = avcodec_find_encoder(oc->oformat->subtitle_codec);
    // With neither a named codec nor a default encoder, the format gets no subtitles.
    if ( !name && !enc )
        return 0;
    for ( InputStream* ist = input_stream_next(nullptr); ist; ist = input_stream_next(ist) )
    {
        if ( ist->st->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE || !is_candidate(ist) )
            continue;
        bool chosen = name != nullptr;
        if ( !chosen && enc )
        {
            const AVCodecDescriptor* in = avcodec_descriptor_get(ist->st->codecpar->codec_id);
            const AVCodecDescriptor* out = avcodec_descriptor_get(enc->id);
            int mask = AV_CODEC_PROP_TEXT_SUB | AV_CODEC_PROP_BITMAP_SUB;
            // Text goes with text and bitmap with bitmap: a SubRip source suits a text encoder,
            // while a DVD subtitle does not. A codec that declares no properties at all is let
            // through.
            chosen = in && out && ((in->props & out->props & mask) || !in->props || !out->props);
        }
        if ( chosen )
            return output_stream_create(of, o, AVMEDIA_TYPE_SUBTITLE, ist, nullptr);
    }
    return 0;
}

// Unlike the other automatic choices, this one adds every match. The codec must equal the format's
// own data codec, as data streams can only be copied.
int select_auto_data(OutputFile* of, FileOptions* o)
{
    AVCodecID id = av_guess_codec(of->fc->oformat, nullptr, of->url, nullptr, AVMEDIA_TYPE_DATA);
    if ( id == AV_CODEC_ID_NONE )
        return 0;
    for ( InputStream* ist = input_stream_next(nullptr); ist; ist = input_stream_next(ist) )
    {
        if ( ist->st->codecpar->codec_type == AVMEDIA_TYPE_DATA && is_candidate(ist) &&
             ist->st->codecpar->codec_id == id )
        {
            int r = output_stream_create(of, o, AVMEDIA_TYPE_DATA, ist, nullptr);
            if ( r < 0 )
                return r;
        }
    }
    return 0;
}

// The input stream a labelled graph input takes: "FILE[:SPECIFIER]", the specifier read as
// every other one of the program is (dispositions and stream groups included).
InputStream* labelled_input_stream(const AVFilterInOut* in, AVMediaType type, void* logctx)
{
    // "1:a:0" gives file 1 and the specifier "a:0", and a plain "0" leaves an empty specifier. A
    // label that does not start with a number is refused just like an index out of range.
    char* end;
    long file = std::strtol(in->name, &end, 0);
    if ( end == in->name || file < 0 || file >= nb_input_files )
    {
        av_log(logctx, AV_LOG_FATAL, "Invalid file index %ld in filtergraph description %s.\n",
               file, in->name);
        return nullptr;
    }
    InputFile* f = input_files[file];
    const char* spec = *end == ':' ? end + 1 : end;
    StreamSpecifier ss = {};
    if ( parse_stream_spec(&ss, spec, true, logctx) < 0 )
    {
        av_log(logctx, AV_LOG_ERROR, "Invalid stream specifier: %s\n", spec);
        return nullptr;
    }
    // A refusal skips both the matching and the closing message, so the function then returns null
    // without a second complaint.
    bool refused =
        type == AVMEDIA_TYPE_VIDEO && ss.remainder && refuses_view_specifier(ss.remainder, logctx);
    std::vector<char> matches;
    if ( !refused )
        match_stream_spec_each(&ss, f->ctx, &matches, logctx);
    // Released before the search below, which needs only the matches; both the refused and the
    // accepted case pass through here.
    free_stream_spec(&ss);
    // Returns the first stream that fits both the specifier and the pad's media type, in file
    // order.
    for ( int i = 0; i < f->nb_streams && !refused; i++ )
    {
        InputStream* ist = f->streams[i];
        // A subtitle stream feeds a video input as pictures on a canvas.
        AVMediaType st_type = ist->st->codecpar->codec_type;
        if ( (st_type == type ||
              (st_type == AVMEDIA_TYPE_SUBTITLE && type == AVMEDIA_TYPE_VIDEO)) &&
             ist->user_discard != AVDISCARD_ALL && matches[size_t(i)] )
            return ist;
    }
    if ( !refused )
        av_log(logctx, AV_LOG_FATAL,
               "Stream specifier '%s' in filtergraph description %s matches no streams.\n", spec,
               in->name);
    return nullptr;
}

// The first stream of the type that is still awaiting use (not taken by an output or by an
// earlier input of the description) and not discarded.
InputStream* first_usable_input_stream(AVMediaType type, const std::vector<InputStream*>& taken)
{
    // Choosing binds nothing yet, so awaiting_use can still be true for a stream just picked for
    // an earlier input. The taken list is what keeps two inputs of one description from getting
    // the same stream.
    for ( InputStream* ist = input_stream_next(nullptr); ist; ist = input_stream_next(ist) )
        if ( ist->st->codecpar->codec_type == type && ist->awaiting_use &&
             ist->user_discard != AVDISCARD_ALL &&
             std::find(taken.begin(), taken.end(), ist) == taken.end() )
            return ist;
    return nullptr;
}

// The input streams of the description's inputs, in order (null for a loopback input),
// chosen once: every stream fed by a copy of the description takes the same ones.
std::vector<InputStream*> graph_input_streams;
// Needed besides the vector, since a description without inputs leaves the vector empty even after
// the choice has been made.
bool graph_inputs_chosen = false;

// Chooses the stream of every input of the description, in input order; a stream an input
// takes is in use for the inputs after it, as it is once bound.
int choose_graph_input_streams(const AVFilterInOut* inputs, void* logctx)
{
    // Choosing again after the first stream was bound could give other results, because bound
    // streams no longer await use.
    if ( graph_inputs_chosen )
        return 0;
    std::vector<InputStream*> chosen;
    int index = 0;
    for ( const AVFilterInOut* in = inputs; in; in = in->next, index++ )
    {
        // "dec:N" names a loopback decoder, which exists once the outputs are open.
        if ( in->name && !std::strncmp(in->name, "dec:", 4) )
        {
            // The null holds the place, so that positions in the list keep matching the inputs of
            // the description.
            chosen.push_back(nullptr);
            continue;
        }
        AVMediaType type = avfilter_pad_get_type(in->filter_ctx->input_pads, in->pad_idx);
        InputStream* ist;
        // A label decides the stream by itself; without one, the next unused stream of the pad's
        // type is taken. Each way logs its own failure, so the check below only has to return.
        if ( in->name )
            ist = labelled_input_stream(in, type, logctx);
        else if ( (ist = first_usable_input_stream(type, chosen)) )
            av_log(logctx, AV_LOG_VERBOSE, "Binding unlabeled input %d to input stream %d:%d\n",
                   index, ist->file->index, ist->index);
        else
            av_log(logctx, AV_LOG_FATAL,
                   "Cannot find a matching stream for unlabeled input pad %s\n",
                   avfilter_pad_get_name(in->filter_ctx->input_pads, in->pad_idx));
        if ( !ist )
            return AVERROR(EINVAL);
        chosen.push_back(ist);
    }
    // Published only when every input has a stream; a failure leaves the shared list as it was.
    graph_input_streams = std::move(chosen);
    graph_inputs_chosen = true;
    return 0;
}

// The parsed -filter_complex description, for finding its outputs and the input streams of
// its inputs.
struct ParsedGraph
{
    AVFilterGraph* graph = nullptr;
    AVFilterInOut* inputs = nullptr;
    AVFilterInOut* outputs = nullptr;
    // Frees the parse on every way out of the functions that hold one. The structure owns raw
    // pointers, so it has to be passed by reference: a copy would free them twice.
    ~ParsedGraph()
    {
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        avfilter_graph_free(&graph);
    }
};

// Without a description it returns 0 and leaves the lists null, so callers' loops simply do
// nothing. Each caller parses for itself; the same text gives the same order of outputs, which is
// why an output can be named by its position alone.
int parse_graph(ParsedGraph* p, void* logctx)
{
    const char* desc = complex_graph_description();
    if ( !desc )
        return 0;
    p->graph = avfilter_graph_alloc();
    if ( !p->graph )
        return AVERROR(ENOMEM);
    int r = avfilter_graph_parse2(p->graph, desc, &p->inputs, &p->outputs);
    if ( r < 0 )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(logctx, AV_LOG_FATAL, "Error parsing the filter graph '%s': %s\n", desc,
               av_make_error_string(err, sizeof(err), r));
    }
    return r;
}

// The filters whose output reaches f, f included.
void collect_upstream(const AVFilterContext* f, std::set<const AVFilterContext*>* seen)
{
    // The set also ends the recursion for filters reached twice, such as a split whose two
    // branches meet again in an overlay.
    if ( !seen->insert(f).second )
        return;
    // Open inputs of the description have no link yet and are passed over; they are where the
    // search ends.
    for ( unsigned i = 0; i < f->nb_inputs; i++ )
        if ( f->inputs[i] && f->inputs[i]->src )
            collect_upstream(f->inputs[i]->src, seen);
}

// Labels of graph outputs already given to a stream: an output feeds one stream only.
std::set<std::string> bound_graph_labels;
// Set when the first output file asks for streams, and read again by check_graph_outputs_bound to
// tell whether the unlabelled outputs were served.
bool unlabeled_graph_outputs_bound = false;

// A stream fed by output number index of the description. Each such stream runs its own copy
// of the description, with its own decoders; the outputs that other streams take end in null
// sinks in this copy.
int create_graph_stream(OutputFile* of, FileOptions* o, const ParsedGraph& p, int index)
{
    // index must lie within the list; callers get it by counting along this same list.
    const AVFilterInOut* out = p.outputs;
    for ( int i = 0; i < index; i++ )
        out = out->next;
    // Only inputs that reach this output are worth decoding for the stream, so the filters above
    // it are collected first.
    std::set<const AVFilterContext*> upstream;
    collect_upstream(out->filter_ctx, &upstream);
    int r = choose_graph_input_streams(p.inputs, of);
    if ( r < 0 )
        return r;
    // Describes the copy of the graph this stream will run. Both lists below get one entry per
    // input of the description, used or not.
    GraphFeed feed = {complex_graph_description(), index, {}, {}};
    InputStream* first = nullptr;
    int position = 0;
    for ( const AVFilterInOut* in = p.inputs; in; in = in->next, position++ )
    {
        // For "[0:v]scale[a];[0:a]volume[b]", output b needs only the second input: inputs becomes
        // null and the audio stream, and loopbacks holds -1 twice.
        bool needed = upstream.count(in->filter_ctx) > 0;
        InputStream* ist = graph_input_streams[position];
        if ( !ist )
        {
            feed.inputs.push_back(nullptr);
            // The number follows the four characters of "dec:", so "dec:2" gives 2; -1 says that
            // no loopback is used at this position.
            feed.loopbacks.push_back(
                needed ? static_cast<int>(std::strtol(in->name + 4, nullptr, 0)) : -1);
            continue;
        }
        feed.inputs.push_back(needed ? ist : nullptr);
        feed.loopbacks.push_back(-1);
        // Becomes the stream's ist. It stays null when loopback decoders alone feed the output.
        if ( needed && !first )
            first = ist;
    }
    AVMediaType type = avfilter_pad_get_type(out->filter_ctx->output_pads, out->pad_idx);
    return output_stream_create(of, o, type, first, nullptr, &feed);
}

// -map "[label]": an output stream fed by the labelled output of the -filter_complex graphs.
int map_graph_output(OutputFile* of, FileOptions* o, const char* label)
{
    ParsedGraph p;
    int r = parse_graph(&p, of);
    if ( r < 0 )
        return r;
    int index = 0;
    const AVFilterInOut* out = p.outputs;
    // The loop leaves index at the position of the matching output, which create_graph_stream
    // expects.
    for ( ; out && !(out->name && !std::strcmp(out->name, label)); out = out->next )
        index++;
    // Inserting the label also tests it: a second use finds it present and is refused. An unknown
    // label never reaches the insertion, so it is not recorded as used.
    if ( !out || !bound_graph_labels.insert(label).second )
    {
        av_log(of, AV_LOG_FATAL,
               "Output with label '%s' does not exist in any defined filter graph, or was already "
               "used elsewhere.\n",
               label);
        return AVERROR(EINVAL);
    }
    av_log(of, AV_LOG_VERBOSE,
           "Creating output stream from an explicitly mapped complex filtergraph %d, output [%s]\n",
           0, label);
    return create_graph_stream(of, o, p, index);
}

// The graph outputs without a label go to the first output file, in place of the automatic
// choice of their media types there; *types gets a bit per media type served.
int add_unlabeled_graph_outputs(OutputFile* of, FileOptions* o, unsigned* types)
{
    // Only the first file to come here gets the unlabelled outputs; for later files types stays 0
    // and their automatic choice is unaffected.
    if ( unlabeled_graph_outputs_bound )
        return 0;
    unlabeled_graph_outputs_bound = true;
    ParsedGraph p;
    int r = parse_graph(&p, of);
    int index = 0;
    for ( const AVFilterInOut* out = p.outputs; r >= 0 && out; out = out->next, index++ )
    {
        // Labelled outputs wait for an explicit map, but index still counts them.
        if ( out->name )
            continue;
        AVMediaType type = avfilter_pad_get_type(out->filter_ctx->output_pads, out->pad_idx);
        *types |= 1u << type;
        av_log(of, AV_LOG_VERBOSE,
               "Creating output stream from unlabeled output of complex filtergraph %d.%s%s%s\n", 0,
               o->nb_stream_maps ? "" : " This overrides automatic ",
               o->nb_stream_maps ? "" : av_get_media_type_string(type),
               o->nb_stream_maps ? "" : " mapping.");
        // An error ends the loop through its condition and is returned after it.
        r = create_graph_stream(of, o, p, index);
    }
    return r;
}

// Follows one -map entry, either to a graph output or to an input stream. A result of 0 can also
// mean that the entry was skipped on purpose.
int map_manual(OutputFile* of, FileOptions* o, const StreamMap* map)
{
    if ( map->linklabel )
        return map_graph_output(of, o, map->linklabel);
    // The file and stream indices must already be valid when the map arrives here.
    InputStream* ist = input_files[map->file_index]->streams[map->stream_index];
    if ( ist->user_discard == AVDISCARD_ALL )
    {
        av_log(of, AV_LOG_FATAL, "Stream #%d:%d is disabled and cannot be mapped.\n",
               map->file_index, map->stream_index);
        return AVERROR(EINVAL);
    }
    AVMediaType type = ist->st->codecpar->codec_type;
    // The options that disable a media type also apply to explicit maps: such a stream is left out
    // without an error.
    if ( (o->subtitle_disable && type == AVMEDIA_TYPE_SUBTITLE) ||
         (o->audio_disable && type == AVMEDIA_TYPE_AUDIO) ||
         (o->video_disable && type == AVMEDIA_TYPE_VIDEO) ||
         (o->data_disable && type == AVMEDIA_TYPE_DATA) )
        return 0;
    // A stream of unknown type is mapped with -copy_unknown, skipped with a warning with
    // -ignore_unknown, and otherwise ends the opening with an explanation.
    if ( type == AVMEDIA_TYPE_UNKNOWN && !settings.copy_unknown )
    {
        av_log(of, settings.ignore_unknown ? AV_LOG_WARNING : AV_LOG_FATAL,
               "Cannot map stream #%d:%d - unsupported type.\n", map->file_index,
               map->stream_index);
        if ( !settings.ignore_unknown )
        {
            av_log(of, AV_LOG_FATAL,
                   "If you want unsupported types ignored instead of failing, please use the "
                   "-ignore_unknown option\n"
                   "If you want them copied, please use -copy_unknown\n");
            return AVERROR(EINVAL);
        }
        return 0;
    }
    return output_stream_create(of, o, type, ist, nullptr);
}

// Reads a whole file into memory and carries it as the extradata of an attachment stream, so no
// packets are needed for it.
int add_attachment(OutputFile* of, FileOptions* o, const char* name)
{
    AVIOContext* pb = nullptr;
    int r = avio_open2(&pb, name, AVIO_FLAG_READ, &int_cb, nullptr);
    if ( r < 0 )
    {
        av_log(of, AV_LOG_FATAL, "Could not open attachment file %s.\n", name);
        return r;
    }
    int64_t size = avio_size(pb);
    // The size has to be known before reading; an empty file is refused as invalid data, a
    // negative size returns its own error.
    if ( size <= 0 )
    {
        av_log(of, AV_LOG_FATAL, "Could not get size of the attachment %s.\n", name);
        avio_closep(&pb);
        return size < 0 ? static_cast<int>(size) : AVERROR_INVALIDDATA;
    }
    // Leaves room for the padding, so that size plus padding still fits an int, the type of
    // extradata_size.
    if ( size > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE )
    {
        av_log(of, AV_LOG_FATAL, "Attachment %s too large.\n", name);
        avio_closep(&pb);
        return AVERROR(ERANGE);
    }
    auto* data = static_cast<uint8_t*>(av_malloc(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if ( !data )
    {
        avio_closep(&pb);
        return AVERROR(ENOMEM);
    }
    r = avio_read(pb, data, static_cast<int>(size));
    avio_closep(&pb);
    // A short read counts as a failure too, because the buffer would otherwise end in undefined
    // bytes.
    if ( r < 0 || r != size )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        if ( r < 0 )
            av_log(of, AV_LOG_FATAL, "Error reading attachment file %s: %s\n", name,
                   av_make_error_string(err, sizeof(err), r));
        else
            av_log(of, AV_LOG_FATAL, "Could not read all %lld bytes for attachment file %s\n",
                   static_cast<long long>(size), name);
        av_free(data);
        return r < 0 ? r : AVERROR(EIO);
    }
    // Extradata must be followed by zeroed padding, since the libraries' readers may look past its
    // end.
    std::memset(data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    av_log(of, AV_LOG_VERBOSE, "Creating attachment stream from file %s\n", name);
    OutputStream* ost = nullptr;
    r = output_stream_create(of, o, AVMEDIA_TYPE_ATTACHMENT, nullptr, &ost);
    // Until the stream exists the buffer belongs to this function. Once stored in par_in it is
    // freed along with those parameters, which requires that it came from av_malloc.
    if ( r < 0 )
    {
        av_free(data);
        return r;
    }
    ost->attachment_filename = av_strdup(name);
    ost->par_in->extradata = data;
    ost->par_in->extradata_size = static_cast<int>(size);
    // Only the last part of the path becomes the filename tag: "fonts/a.ttf" is stored as "a.ttf".
    const char* base = std::strrchr(name, '/');
    av_dict_set(&ost->st->metadata, "filename", base ? base + 1 : name, AV_DICT_DONT_OVERWRITE);
    // The failed copy of the name is reported only at the end, when the data already has its owner
    // and needs no separate release.
    return ost->attachment_filename ? 0 : AVERROR(ENOMEM);
}

// Stream copy set-up: the codec parameters the muxer will write.
// The encoder named by -c, or the output format's default for the media type.
int choose_encoder(OutputStream* ost, AVFormatContext* oc, AVMediaType type, const char* name,
                   const AVCodec** out)
{
    // A name given by the user is looked up as it is, with no fallback to the default.
    if ( name )
        return find_codec_by_name(ost, name, type, 1, out);
    AVCodecID id = av_guess_codec(oc->oformat, nullptr, oc->url, nullptr, type);
    *out = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
    // Covers both a format without a default codec for the type and a default whose encoder is not
    // built into the library.
    if ( !*out )
    {
        av_log(ost, AV_LOG_FATAL,
               "Automatic encoder selection failed Default encoder for format %s (codec %s) is "
               "probably disabled. Please choose an encoder manually.\n",
               oc->oformat->name, avcodec_get_name(id));
        return AVERROR_ENCODER_NOT_FOUND;
    }
    return 0;
}

// Prepares a stream that is copied without decoding. The source's parameters pass through a
// temporary codec context so that the user's codec options can change them, and come back into
// par_in; timing, side data and picture shape are then taken from the input stream.
int streamcopy_init(OutputFile* of, OutputStream* ost, AVDictionary** encoder_opts,
                    const char* tag_given)
{
    InputStream* ist = ost->ist;
    InputFile* ifile = ist->file;
    AVCodecParameters* par = ost->par_in;
    // Never opened as a codec; it serves only to apply options by name and is freed on every path.
    AVCodecContext* codec_ctx = avcodec_alloc_context3(nullptr);
    if ( !codec_ctx )
        return AVERROR(ENOMEM);
    int r = avcodec_parameters_to_context(codec_ctx, ist->par);
    // av_opt_set_dict takes the options it knows out of the dictionary and leaves the others in
    // it, so the caller still has to free what remains.
    if ( r >= 0 )
        r = av_opt_set_dict(codec_ctx, encoder_opts);
    if ( r < 0 )
    {
        av_log(ost, AV_LOG_FATAL, "Error setting up codec context options.\n");
        avcodec_free_context(&codec_ctx);
        return r;
    }
    r = avcodec_parameters_from_context(par, codec_ctx);
    avcodec_free_context(&codec_ctx);
    if ( r < 0 )
    {
        av_log(ost, AV_LOG_FATAL, "Error getting reference codec parameters.\n");
        return r;
    }
    if ( !tag_given )
    {
        unsigned codec_tag_tmp;
        const AVOutputFormat* fmt = of->fc->oformat;
        // The source tag is kept if the format has no tag table, if the table maps the tag to this
        // same codec, or if it has no tag for the codec. Otherwise 0 lets the muxer choose: an
        // "H264" tag from AVI means nothing to MP4, which has its own tag for that codec.
        if ( !fmt->codec_tag || av_codec_get_id(fmt->codec_tag, par->codec_tag) == par->codec_id ||
             !av_codec_get_tag2(fmt->codec_tag, par->codec_id, &codec_tag_tmp) )
            ; // keep the source tag
        else
            par->codec_tag = 0;
    }
    AVStream* st = ost->st;
    if ( ost->frame_rate.num )
    {
        st->avg_frame_rate = ost->frame_rate;
        // A time base set earlier by option is kept. Otherwise one tick lasts one frame, so 25/1
        // gives 1/25.
        if ( st->time_base.num < 1 || st->time_base.den < 1 )
            st->time_base = av_inv_q(ost->frame_rate);
    }
    else
    {
        st->avg_frame_rate = ist->st->avg_frame_rate;
        // Adding 0/1 keeps the value but brings the fraction to lowest terms: 2/2000 becomes
        // 1/1000.
        if ( st->time_base.num < 1 || st->time_base.den < 1 )
            st->time_base = av_add_q(ist->st->time_base, AVRational{0, 1});
    }
    // The option's initial -1 is non-zero, so the start limit is computed only when 0 was given
    // explicitly.
    if ( !ost->copy_prior_start )
    {
        ost->ts_copy_start = of->start_time == AV_NOPTS_VALUE ? 0 : of->start_time;
        // When timestamps are copied, the output cannot begin before its input does: with a start
        // of 10 s and an input beginning at 12 s with no offset, the limit is 12 s.
        if ( settings.copy_ts && ifile->start_time != AV_NOPTS_VALUE )
            ost->ts_copy_start = FFMAX(ost->ts_copy_start, ifile->start_time + ifile->ts_offset);
    }
    for ( int i = 0; i < ist->st->nb_side_data; i++ )
    {
        const AVPacketSideData* sd = &ist->st->side_data[i];
        // The new block belongs to the output stream, so the bytes are copied rather than shared
        // with the input.
        uint8_t* dst = av_stream_new_side_data(st, sd->type, sd->size);
        if ( !dst )
            return AVERROR(ENOMEM);
        std::memcpy(dst, sd->data, sd->size);
    }
    if ( par->codec_type == AVMEDIA_TYPE_VIDEO )
    {
        AVRational sar;
        if ( ost->frame_aspect_ratio.num )
        {
            // The option gives the shape of the whole picture, while the stream stores the shape
            // of one pixel. For 16:9 at 720x576 that is 16/9 * 576/720 = 64/45.
            sar = av_mul_q(ost->frame_aspect_ratio, AVRational{par->height, par->width});
            av_log(ost, AV_LOG_WARNING,
                   "Overriding aspect ratio with stream copy may produce invalid files\n");
        }
        else if ( ist->st->sample_aspect_ratio.num )
        {
            sar = ist->st->sample_aspect_ratio;
        }
        else
        {
            sar = par->sample_aspect_ratio;
        }
        // Written to both places so that the stream and its codec parameters agree.
        st->sample_aspect_ratio = par->sample_aspect_ratio = sar;
        st->r_frame_rate = ist->st->r_frame_rate;
    }
    else if ( par->codec_type == AVMEDIA_TYPE_AUDIO )
    {
        // For MP3 with these block sizes, and for AC-3 in general, the value is reset to 0,
        // meaning not set, so the one from the source container is not handed to the muxer.
        if ( (par->block_align == 1 || par->block_align == 1152 || par->block_align == 576) &&
             par->codec_id == AV_CODEC_ID_MP3 )
            par->block_align = 0;
        if ( par->codec_id == AV_CODEC_ID_AC3 )
            par->block_align = 0;
    }
    return 0;
}

} // namespace

// Creates one output stream of any kind and returns 0 or a negative error. ist is set for a copied
// or encoded input, graph for a filtered one, and neither for an attachment. The stream is
// registered in the file early, so a later failure leaves it there; encoder_opts, however, belongs
// to this function and is freed on each exit after it has been filled.
int output_stream_create(OutputFile* of, FileOptions* o, AVMediaType type, InputStream* ist,
                         OutputStream** out, const GraphFeed* graph)
{
    AVFormatContext* oc = of->fc;
    // Added to the muxer context and to the node's array in the same call, which keeps ost->index
    // equal to the stream's position in oc->streams.
    AVStream* st = avformat_new_stream(oc, nullptr);
    if ( !st )
        return AVERROR(ENOMEM);
    int count = of->nb_streams;
    int r = array_grow(&of->streams, &count, count + 1);
    if ( r < 0 )
        return r;
    auto* ost = static_cast<OutputStream*>(av_mallocz(sizeof(OutputStream)));
    if ( !ost )
        return AVERROR(ENOMEM);
    // The memory is only zeroed, so the atomics are constructed by hand; quality starts at -1
    // because 0 could be a real value.
    new (&ost->packets_written) std::atomic<uint64_t>(0);
    new (&ost->quality) std::atomic<int>(-1);
    of->streams[of->nb_streams] = ost;
    ost->file = of;
    ost->index = of->nb_streams++;
    ost->type = type;
    ost->klass = &output_stream_class;
    ost->sch_idx = -1;
    ost->sq_idx_mux = -1;
    ost->st = st;
    ost->ist = ist;
    st->codecpar->codec_type = type;
    const char* type_name = av_get_media_type_string(type);
    // Gives names like "vost#0:1", the letter being the first of the media type; the encoder's
    // name or "copy" is appended further down.
    snprintf(ost->log_name, sizeof(ost->log_name), "%cost#%d:%d", type_name ? type_name[0] : '?',
             of->index, ost->index);

    // An attachment sends no packets, so it gets no place in the scheduler and sch_idx stays -1.
    if ( ist || graph )
    {
        int n = of->nb_sch_stream_map;
        r = array_grow(&of->sch_stream_map, &n, n + 1);
        if ( r < 0 )
            return r;
        of->nb_sch_stream_map = n;
        r = scheduler_add_mux_stream(of->sch, of->sch_idx);
        if ( r < 0 )
            return r;
        // The scheduler must number the streams in the order they are added, or the map from its
        // index to the file's stream index would be wrong.
        DZ_ASSERT(r == of->nb_sch_stream_map - 1);
        of->sch_stream_map[r] = ost->index;
        ost->sch_idx = r;
    }
    char key[16];
    snprintf(key, sizeof(key), "%d", ost->index);
    // The option is keyed by the output stream's index in decimal, so the stream with index 2
    // looks up "2".
    if ( AVDictionaryEntry* e = av_dict_get(o->streamid, key, nullptr, 0) )
    {
        char* end;
        st->id = static_cast<int>(std::strtol(e->value, &end, 0));
        // The number has to take up the whole text; an empty value is refused as well.
        if ( !*e->value || *end )
        {
            av_log(ost, AV_LOG_FATAL, "Invalid stream id: %s\n", e->value);
            return AVERROR(EINVAL);
        }
    }
    ost->par_in = avcodec_parameters_alloc();
    if ( !ost->par_in )
        return AVERROR(ENOMEM);
    ost->par_in->codec_type = type;
    ost->last_mux_dts = AV_NOPTS_VALUE;

    const char* codec_name = nullptr;
    stream_option_get_string(ost, &o->codec_names, oc, st, &codec_name);
    // These types can only be copied. A missing codec name is accepted and means copy for them.
    if ( type == AVMEDIA_TYPE_DATA || type == AVMEDIA_TYPE_ATTACHMENT )
    {
        if ( codec_name && std::strcmp(codec_name, "copy") )
        {
            av_log(ost, AV_LOG_FATAL,
                   "Encoder '%s' specified, but only '-codec copy' supported for %s streams\n",
                   codec_name, type_name);
            av_log(ost, AV_LOG_FATAL, "Error selecting an encoder\n");
            return AVERROR(ENOSYS);
        }
    }
    // A graph puts out decoded frames, so its streams need an encoder.
    if ( graph && codec_name && !std::strcmp(codec_name, "copy") )
    {
        av_log(ost, AV_LOG_ERROR,
               "Streamcopy requested for output stream fed from a complex filtergraph. Filtering "
               "and streamcopy cannot be used together.\n");
        return AVERROR(EINVAL);
    }
    const AVCodec* enc_codec = nullptr;
    // For the other types a missing codec name means encoding with the format's default; only an
    // explicit "copy" avoids it. From here on a null enc_codec stands for stream copy.
    if ( type != AVMEDIA_TYPE_DATA && type != AVMEDIA_TYPE_ATTACHMENT &&
         (!codec_name || std::strcmp(codec_name, "copy")) )
    {
        if ( (r = choose_encoder(ost, oc, type, codec_name, &enc_codec)) < 0 )
            return r;
        if ( (!ist && !graph) || (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO &&
                                  type != AVMEDIA_TYPE_SUBTITLE) )
        {
            av_log(ost, AV_LOG_FATAL,
                   "Encoding %s streams is not available in this build; use -c copy.\n", type_name);
            av_log(ost, AV_LOG_FATAL, "Error selecting an encoder\n");
            return AVERROR(ENOSYS);
        }
        st->codecpar->codec_id = enc_codec->id;
    }
    av_strlcatf(ost->log_name, sizeof(ost->log_name), "/%s", enc_codec ? enc_codec->name : "copy");
    if ( graph )
        av_log(ost, AV_LOG_VERBOSE, "Created %s stream from output %d of the filtergraph\n",
               type_name, graph->output);
    else if ( ist )
        av_log(ost, AV_LOG_VERBOSE, "Created %s stream from input stream %d:%d\n", type_name,
               ist->file->index, ist->index);
    else
        av_log(ost, AV_LOG_VERBOSE, "Created %s stream from attached file\n", type_name);
    ost->pkt = av_packet_alloc();
    if ( !ost->pkt )
        return AVERROR(ENOMEM);

    AVDictionary* encoder_opts = nullptr;
    // Besides this stream's options, the call updates enc_opts_used, from which output_file_open
    // reports the options that no stream took.
    r = select_codec_options(o->g->codec_options, enc_codec ? enc_codec->id : AV_CODEC_ID_NONE, oc,
                             st, enc_codec, &encoder_opts, &of->enc_opts_used);
    if ( r < 0 )
        return r;
    int bitexact = o->bitexact;
    ost->bitexact = bitexact;
    const char* time_base = nullptr;
    stream_option_get_string(ost, &o->time_bases, oc, st, &time_base);
    if ( time_base )
    {
        AVRational q;
        // Both terms must be positive: a time base of zero or below could not measure time.
        if ( av_parse_ratio(&q, time_base, INT_MAX, 0, nullptr) < 0 || q.num <= 0 || q.den <= 0 )
        {
            av_log(ost, AV_LOG_FATAL, "Invalid time base: %s\n", time_base);
            av_dict_free(&encoder_opts);
            return AVERROR(EINVAL);
        }
        st->time_base = q;
    }
    // INT64_MAX stands for no limit, the value setup_sync_queues tests for.
    ost->max_frames = INT64_MAX;
    stream_option_get_int64(ost, &o->max_frames, oc, st, &ost->max_frames);
    // An empty specifier applies a frame limit to every stream, which is easily done by mistake;
    // one warning per stream is enough, hence the break.
    for ( int i = 0; i < o->max_frames.nb_opt; i++ )
        if ( !*o->max_frames.entries[i].specifier_text && type != AVMEDIA_TYPE_VIDEO )
        {
            av_log(
                ost, AV_LOG_WARNING,
                "Applying unspecific -frames to non video streams, maybe you meant -vframes ?\n");
            break;
        }
    // -1 means the option was not given, which streamcopy_init treats differently from an explicit
    // 0.
    ost->copy_prior_start = -1;
    stream_option_get_int(ost, &o->copy_prior_start, oc, st, &ost->copy_prior_start);
    const char* bsfs = nullptr;
    stream_option_get_string(ost, &o->bitstream_filters, oc, st, &bsfs);
    if ( bsfs && *bsfs )
    {
        // Only parsed here. Copied streams initialise the filter at the end of output_file_open,
        // encoded ones after their encoder has opened.
        r = av_bsf_list_parse_str(bsfs, &ost->bsf);
        if ( r < 0 )
        {
            char err[AV_ERROR_MAX_STRING_SIZE];
            av_log(ost, AV_LOG_ERROR, "Error parsing bitstream filter sequence '%s': %s\n", bsfs,
                   av_make_error_string(err, sizeof(err), r));
            av_dict_free(&encoder_opts);
            return r;
        }
    }
    const char *mux_stats = nullptr, *mux_stats_fmt = nullptr;
    stream_option_get_string(ost, &o->mux_stats, oc, st, &mux_stats);
    stream_option_get_string(ost, &o->mux_stats_fmt, oc, st, &mux_stats_fmt);
    if ( mux_stats && (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) )
    {
        // Stored in the stream before it is opened, so a failure to open does not lose the object.
        ost->mux_stats = new StatsLineFormat();
        r = stats_line_format_open(ost->mux_stats, mux_stats, mux_stats_fmt, 0, of->index,
                                   ost->index, ost);
        if ( r < 0 )
        {
            av_dict_free(&encoder_opts);
            return r;
        }
    }
    const char* tag = nullptr;
    stream_option_get_string(ost, &o->codec_tags, oc, st, &tag);
    if ( tag )
    {
        uint32_t t = codec_tag_from_text(tag);
        st->codecpar->codec_tag = ost->par_in->codec_tag = t;
    }
    if ( ost->sch_idx >= 0 )
    {
        // Defaults for packets held back before the muxer can take them: 128 packets, and a data
        // threshold of 50 MiB, which is 52428800 bytes.
        int max_packets = 128, data_threshold = 50 * 1024 * 1024;
        stream_option_get_int(ost, &o->max_muxing_queue_size, oc, st, &max_packets);
        stream_option_get_int(ost, &o->muxing_queue_data_threshold, oc, st, &data_threshold);
        // Each value limits what its name says: the packet count and the byte threshold.
        scheduler_set_mux_buffering(of->sch, of->sch_idx, ost->sch_idx,
                                    static_cast<size_t>(data_threshold), max_packets);
    }
    ost->copy_initial_nonkeyframes = 0;
    stream_option_get_int(ost, &o->copy_initial_nonkeyframes, oc, st,
                          &ost->copy_initial_nonkeyframes);
    if ( type == AVMEDIA_TYPE_VIDEO )
    {
        const char *rate = nullptr, *max_rate = nullptr, *aspect = nullptr;
        stream_option_get_string(ost, &o->frame_rates, oc, st, &rate);
        stream_option_get_string(ost, &o->max_frame_rates, oc, st, &max_rate);
        // Either option may be absent, in which case its rate stays zero.
        if ( parse_stream_rate(ost, rate, "framerate", &ost->frame_rate) < 0 ||
             parse_stream_rate(ost, max_rate, "maximum framerate", &ost->frame_rate_max) < 0 )
        {
            av_dict_free(&encoder_opts);
            return AVERROR(EINVAL);
        }
        // One sets a fixed rate and the other an upper limit, so a stream cannot follow both.
        if ( rate && max_rate )
        {
            av_log(ost, AV_LOG_ERROR, "Only one of -fpsmax and -r can be set for a stream.\n");
            av_dict_free(&encoder_opts);
            return AVERROR(EINVAL);
        }
        stream_option_get_string(ost, &o->frame_aspect_ratios, oc, st, &aspect);
        if ( aspect )
        {
            AVRational q;
            // Neither term of the ratio may exceed 255, and both must be positive; 16:9 passes,
            // 0:1 does not.
            if ( av_parse_ratio(&q, aspect, 255, 0, nullptr) < 0 || q.num <= 0 || q.den <= 0 )
            {
                av_log(ost, AV_LOG_FATAL, "Invalid aspect ratio: %s\n", aspect);
                av_dict_free(&encoder_opts);
                return AVERROR(EINVAL);
            }
            ost->frame_aspect_ratio = q;
        }
    }
    // Copied packets are never decoded, so there are no frames a filter could work on. The request
    // is refused instead of being ignored.
    if ( !enc_codec && (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) )
    {
        const char *filters = nullptr, *script = nullptr;
        stream_option_get_string(ost, &o->filters, oc, st, &filters);
        stream_option_get_string(ost, &o->filter_scripts, oc, st, &script);
        if ( filters || script )
        {
            av_log(ost, AV_LOG_ERROR,
                   "%s '%s' was specified, but codec copy was selected. Filtering and streamcopy "
                   "cannot be used together.\n",
                   filters ? "Filtergraph" : "Filtergraph script", filters ? filters : script);
            av_dict_free(&encoder_opts);
            return AVERROR(ENOSYS);
        }
    }
    if ( graph )
    {
        for ( InputStream* in : graph->inputs )
        {
            // Null entries are inputs this output does not need, or loopback decoders; neither has
            // an input stream to bind.
            if ( !in )
                continue;
            if ( (r = input_stream_bind_to_output(in, ost)) < 0 )
            {
                av_log(ost, AV_LOG_ERROR, "Error binding an input stream\n");
                av_dict_free(&encoder_opts);
                return r;
            }
            in->decoding_needed = 1;
        }
        // Comes after the loop so that every input is bound and marked for decoding before the
        // stage is built on them.
        r = transcode_stage_create(of, ost, graph->inputs, enc_codec, o, &encoder_opts, graph);
        if ( r < 0 )
        {
            av_dict_free(&encoder_opts);
            return r;
        }
    }
    else if ( ist )
    {
        r = input_stream_bind_to_output(ist, ost);
        if ( r < 0 )
        {
            av_log(ost, AV_LOG_ERROR, "Error binding an input stream\n");
            av_dict_free(&encoder_opts);
            return r;
        }
        if ( enc_codec )
        {
            ist->decoding_needed = 1;
            r = transcode_stage_create(of, ost, {ist}, enc_codec, o, &encoder_opts, nullptr);
        }
        else
        {
            // A copied stream is joined straight from demuxer to muxer. r still holds the result
            // of the binding, which is the stream's index within the demuxer, so nothing may
            // overwrite it before this call.
            r = scheduler_connect(of->sch, sch_demux_node(ist->file->index, r),
                                  sch_mux_node(of->sch_idx, ost->sch_idx));
            if ( r >= 0 )
                r = streamcopy_init(of, ost, &encoder_opts, tag);
        }
        if ( r < 0 )
        {
            av_dict_free(&encoder_opts);
            return r;
        }
        // Kept together with its time base, because the number alone has no unit. Graph-fed
        // streams do not get here, as filters may change the length.
        if ( ist->st->duration > 0 )
        {
            ost->stream_duration = ist->st->duration;
            ost->stream_duration_tb = ist->st->time_base;
        }
    }
    av_dict_free(&encoder_opts);
    if ( out )
        *out = ost;
    return 0;
}

namespace {

// -apad with -shortest: encoded audio streams of a file that has video are padded in their
// graph, so that the video decides where the file ends.
int forward_apad(OutputFile* of, FileOptions* o)
{
    // The whole list is searched before anything is set, since the video stream may come after the
    // audio streams it affects.
    bool video = false;
    for ( int i = 0; i < of->nb_streams; i++ )
        video = video || of->streams[i]->type == AVMEDIA_TYPE_VIDEO;
    if ( !o->shortest || !video )
        return 0;
    for ( int i = 0; i < of->nb_streams; i++ )
    {
        OutputStream* ost = of->streams[i];
        const char* apad = nullptr;
        stream_option_get_string(ost, &o->apad, of->fc, ost->st, &apad);
        // Only encoded audio has a graph that could pad it; a copied stream has no stage and is
        // left alone.
        if ( apad && ost->type == AVMEDIA_TYPE_AUDIO && ost->stage )
            ost->stage->apad = apad;
    }
    return 0;
}

} // namespace

// Tells whether every output of the description feeds some stream. It has to run after all output
// files have been opened, because any of them may still take a labelled output.
int check_graph_outputs_bound()
{
    ParsedGraph p;
    int r = parse_graph(&p, nullptr);
    int index = 0;
    for ( const AVFilterInOut* out = p.outputs; r >= 0 && out; out = out->next, index++ )
    {
        // A labelled output counts as served once its label is recorded; the unlabelled ones are
        // handed out together, so one flag answers for them.
        if ( out->name ? bound_graph_labels.count(out->name) > 0 : unlabeled_graph_outputs_bound )
            continue;
        av_log(nullptr, AV_LOG_FATAL, "Filter '%s' has output %d (%s) unconnected\n",
               out->filter_ctx->name, out->pad_idx, out->name ? out->name : "unlabeled");
        // Setting the error also ends the loop, so only the first unconnected output is reported.
        r = AVERROR(EINVAL);
    }
    return r;
}

// Fills the file with streams and returns 0 or a negative error. The order of the steps fixes the
// order of the streams: unlabelled graph outputs, then mapped or automatic streams, then
// attachments.
int create_output_streams(OutputFile* of, FileOptions* o)
{
    int r;
    unsigned graph_types = 0;
    if ( (r = add_unlabeled_graph_outputs(of, o, &graph_types)) < 0 )
        return r;
    if ( !o->nb_stream_maps )
    {
        av_log(of, AV_LOG_VERBOSE, "No explicit maps, mapping streams automatically...\n");
        // A type is chosen automatically only if it is not disabled and no graph output has served
        // it. An unlabelled video output sets the bit of the video type, so video is skipped while
        // audio is still looked for.
        auto wanted = [&](int disabled, AVMediaType type) {
            return !disabled && !(graph_types & (1u << type));
        };
        if ( wanted(o->video_disable, AVMEDIA_TYPE_VIDEO) && (r = select_auto_video(of, o)) < 0 )
            return r;
        if ( wanted(o->audio_disable, AVMEDIA_TYPE_AUDIO) && (r = select_auto_audio(of, o)) < 0 )
            return r;
        if ( wanted(o->data_disable, AVMEDIA_TYPE_DATA) && (r = select_auto_data(of, o)) < 0 )
            return r;
        if ( wanted(o->subtitle_disable, AVMEDIA_TYPE_SUBTITLE) &&
             (r = select_auto_subtitle(of, o)) < 0 )
            return r;
    }
    else
    {
        av_log(of, AV_LOG_VERBOSE, "Adding streams from explicit maps...\n");
        for ( int i = 0; i < o->nb_stream_maps; i++ )
        {
            // A map entry switched off stays in the list but adds nothing.
            if ( o->stream_maps[i].disabled )
                continue;
            if ( (r = map_manual(of, o, &o->stream_maps[i])) < 0 )
                return r;
        }
    }
    for ( int i = 0; i < o->nb_attachments; i++ )
        if ( (r = add_attachment(of, o, o->attachments[i])) < 0 )
            return r;
    // Waits for all streams, as it needs to know whether the file has video.
    if ( (r = forward_apad(of, o)) < 0 )
        return r;
    // An empty file is accepted only from formats that declare they can do without streams.
    if ( !of->nb_streams && !(of->fc->oformat->flags & AVFMT_NOSTREAMS) )
    {
        av_dump_format(of->fc, of->index, of->fc->url, 1);
        av_log(of, AV_LOG_ERROR, "Output file does not contain any stream\n");
        return AVERROR(EINVAL);
    }
    return 0;
}

} // namespace dezadi
