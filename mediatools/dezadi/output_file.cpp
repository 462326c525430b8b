// Opening one output: the muxer context and node, its streams, the file itself, and what is
// decided per file: metadata maps, chapters, programs, user metadata, dispositions and the
// muxer sync queue of -shortest and frame limits.
#include "mediatools/dezadi/thread_queue.h"
#include "mediatools/dezadi/flag_text.h"
#include "mediatools/dezadi/side_record.h"
#include "mediatools/dezadi/transcoder.h"
#include "mediatools/dezadi/transcode_stage.h"

#include "mediatools/cli_common/platform.h"
#include "mediatools/cli_common/stream_specifier.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace dezadi {

using namespace cli_common;

// Builds one output from its parsed options. output_file_open stores the node in output_files,
// creates the muxer context, registers the muxer with the scheduler and has the streams created;
// after that it fills in what depends on them: maps, chapters, programs, user tags, dispositions
// and the sync queue. The order carries meaning: inherited tags are copied first so that the
// user's own can replace them, and chapters are copied before forced key frames are parsed. The
// helpers return a negative error code, which ends the opening and leaves the node registered in
// output_files.
OutputFile** output_files = nullptr;
// Rises in the same step that stores a node, so it is both the number of usable entries and the
// index the next output will get.
int nb_output_files = 0;

namespace {

// The first picture a numbered sequence writes is checked with the output, before anything is
// written: a pattern that names the pictures of an input sequence is refused at once. The
// later pictures are checked as the muxer opens them.
int check_first_picture(const char* pattern, AVDictionary* options)
{
    // A name without a number pattern stands for a single file, so there is no sequence to expand.
    if ( !av_filename_number_test(pattern) )
        return 0;
    const AVDictionaryEntry* start = av_dict_get(options, "start_number", nullptr, 0);
    // The picture muxer numbers from 1 when start_number is not given, so the same default is used
    // to build the first name.
    long first = 1;
    if ( start )
    {
        // The whole text has to be a decimal number: "7" is taken, while "7x", an empty text or an
        // overflow ends the check here with 0 and no picture looked at.
        char* end = nullptr;
        errno = 0;
        first = std::strtol(start->value, &end, 10);
        if ( errno || end == start->value || *end )
            return 0;
    }
    char picture[1024];
    // Expands the pattern as the muxer will: "img%03d.png" with a start of 7 gives "img007.png". A
    // negative number, one that does not fit an int, or a name longer than the buffer leaves
    // nothing to check.
    if ( first < 0 || first > INT_MAX ||
         av_get_frame_filename(picture, sizeof(picture), pattern, static_cast<int>(first)) < 0 )
        return 0;
    return check_written_file("Output", picture);
}

// av_log calls this through the AVClass to prefix its messages. The text grows while the file is
// opened: "out#0" at first, then "out#0/mp4" once the muxer is known.
const char* output_file_item_name(void* obj)
{
    return static_cast<OutputFile*>(obj)->log_name;
}
const AVClass output_file_class =
    make_log_class("OutputFile", output_file_item_name, 0, AV_CLASS_CATEGORY_MUXER);

// Splits a metadata specifier into its type letter and the part after it. "s:a:0" gives 's' with
// the stream specifier "a:0", "c:2" gives 'c' with index 2, and an empty text counts as 'g'. index
// and stream_spec are written only where the text calls for them, so callers must set both to
// defaults beforehand.
int parse_meta_spec(void* logctx, const char* arg, char* type, int* index, const char** stream_spec)
{
    if ( !*arg )
    {
        *type = 'g';
        return 0;
    }
    *type = *arg;
    switch ( *arg )
    {
        case 'g':
            return 0;
        case 's':
            // Only a colon may follow the 's': "s" and "s:a" pass, "sa" is refused.
            if ( arg[1] && arg[1] != ':' )
            {
                av_log(logctx, AV_LOG_FATAL, "Invalid metadata specifier %s.\n", arg + 1);
                return AVERROR(EINVAL);
            }
            *stream_spec = arg[1] == ':' ? arg + 2 : "";
            return 0;
        case 'c':
        case 'p':
            // Without a colon the caller's default stays, so a plain "c" or "p" means entry 0.
            // Base 0 also accepts hexadecimal and octal numbers.
            if ( arg[1] == ':' )
                *index = static_cast<int>(std::strtol(arg + 2, nullptr, 0));
            return 0;
        default:
            av_log(logctx, AV_LOG_FATAL, "Invalid metadata type %c.\n", *arg);
            return AVERROR(EINVAL);
    }
}

// The input stream whose metadata and disposition an output stream takes over: the one it
// copies or decodes alone; none for a stream fed by the -filter_complex graphs, whose output
// is made of what they take.
const InputStream* source_stream(const OutputStream* ost)
{
    // Testing ost->ist alone would not do: create_graph_stream also sets it for a graph-fed
    // stream, to the first input the graph needs. An attachment has no input stream and so yields
    // null as well.
    return ost->stage && ost->stage->graph_output >= 0 ? nullptr : ost->ist;
}

// Remembers which kinds of metadata the user has mapped by hand. The flags add up over all the
// maps, and each one that is set turns off the matching automatic copy in metadata_and_chapters.
struct ManualMaps
{
    bool global = false, streams = false, chapters = false;
};

// Applies one metadata map. outspec says where the tags go and inspec is "FILE[:SPECIFIER]": with
// outspec "s:a" and inspec "1:s:v", the tags of the first video stream of input 1 go to the audio
// streams of the output.
int copy_metadata_map(OutputFile* of, const char* outspec, const char* inspec, ManualMaps* manual)
{
    char* end;
    long idx = std::strtol(inspec, &end, 0);
    if ( idx >= nb_input_files )
    {
        av_log(of, AV_LOG_FATAL, "Invalid input file index %d while processing metadata maps\n",
               static_cast<int>(idx));
        return AVERROR(EINVAL);
    }
    // Skips the separator after the file number: "0:g" leaves "g", while a plain "0" leaves an
    // empty text, which parse_meta_spec reads as global.
    const char* in_rest = *end ? end + 1 : "";
    char type_in = 0, type_out = 0;
    int idx_in = 0, idx_out = 0;
    const char *spec_in = "", *spec_out = "";
    int r = parse_meta_spec(of, outspec, &type_out, &idx_out, &spec_out);
    // A negative file number has no source, so the rest of inspec is not parsed and type_in stays
    // 0.
    if ( r >= 0 && idx >= 0 )
        r = parse_meta_spec(of, in_rest, &type_in, &idx_in, &spec_in);
    if ( r < 0 )
        return r;
    // An index such as -1 copies nothing. It still raises the flags below, which is how a user
    // switches the automatic copies off.
    bool no_input = idx < 0;
    // A kind counts as mapped when it appears on either side. An empty outspec raises all three
    // flags, so a bare map of "-1" stops the global, stream and chapter copies together.
    if ( type_out == 'g' || (!no_input && type_in == 'g') || !*outspec )
        manual->global = true;
    if ( type_out == 's' || (!no_input && type_in == 's') || !*outspec )
        manual->streams = true;
    if ( type_out == 'c' || (!no_input && type_in == 'c') || !*outspec )
        manual->chapters = true;
    if ( no_input )
        return 0;
    AVFormatContext* ic = input_files[idx]->ctx;
    // Borrowed from the input context and never freed here; av_dict_copy duplicates the entries it
    // takes.
    AVDictionary* src = nullptr;
    switch ( type_in )
    {
        case 'g':
            src = ic->metadata;
            break;
        case 'c':
            if ( idx_in < 0 || idx_in >= static_cast<int>(ic->nb_chapters) )
            {
                av_log(of, AV_LOG_FATAL, "Invalid %s index %d while processing metadata maps.\n",
                       "chapter", idx_in);
                return AVERROR(EINVAL);
            }
            src = ic->chapters[idx_in]->metadata;
            break;
        case 'p':
            if ( idx_in < 0 || idx_in >= static_cast<int>(ic->nb_programs) )
            {
                av_log(of, AV_LOG_FATAL, "Invalid %s index %d while processing metadata maps.\n",
                       "program", idx_in);
                return AVERROR(EINVAL);
            }
            src = ic->programs[idx_in]->metadata;
            break;
        case 's':
        {
            bool found = false;
            // The first matching stream is the single source, however many streams the specifier
            // fits.
            for ( unsigned i = 0; i < ic->nb_streams && !found; i++ )
            {
                int m = stream_matches_spec_string(ic, ic->streams[i], spec_in);
                if ( m < 0 )
                    return m;
                if ( m )
                {
                    src = ic->streams[i]->metadata;
                    found = true;
                }
            }
            if ( !found )
            {
                av_log(of, AV_LOG_FATAL, "Stream specifier %s does not match  any streams.\n",
                       spec_in);
                return AVERROR(EINVAL);
            }
            break;
        }
    }
    AVFormatContext* oc = of->fc;
    if ( type_out == 's' )
    {
        // The destination, unlike the source, may be several streams. Since existing keys are
        // kept, an earlier map wins over a later one that carries the same key.
        for ( unsigned i = 0; i < oc->nb_streams; i++ )
        {
            int m = stream_matches_spec_string(oc, oc->streams[i], spec_out);
            if ( m < 0 )
                return m;
            if ( m )
                av_dict_copy(&oc->streams[i]->metadata, src, AV_DICT_DONT_OVERWRITE);
        }
        return 0;
    }
    AVDictionary** dst = &oc->metadata;
    if ( type_out == 'c' )
    {
        if ( idx_out < 0 || idx_out >= static_cast<int>(oc->nb_chapters) )
        {
            av_log(of, AV_LOG_FATAL, "Invalid %s index %d while processing metadata maps.\n",
                   "chapter", idx_out);
            return AVERROR(EINVAL);
        }
        dst = &oc->chapters[idx_out]->metadata;
    }
    else if ( type_out == 'p' )
    {
        if ( idx_out < 0 || idx_out >= static_cast<int>(oc->nb_programs) )
        {
            av_log(of, AV_LOG_FATAL, "Invalid %s index %d while processing metadata maps.\n",
                   "program", idx_out);
            return AVERROR(EINVAL);
        }
        dst = &oc->programs[idx_out]->metadata;
    }
    av_dict_copy(dst, src, AV_DICT_DONT_OVERWRITE);
    return 0;
}

// Moves the input's chapters onto the output's timeline and trims them to the recorded range. With
// a start of 10 s, no input offset and a 1/1000 time base, ts_off is 10000, so a chapter from 5000
// to 15000 becomes 0 to 5000.
int copy_chapters(OutputFile* of, InputFile* ifile, bool copy_metadata)
{
    AVFormatContext *is = ifile->ctx, *os = of->fc;
    // Room for every input chapter is made once, so the loop can append without growing. Skipped
    // chapters leave spare slots at the end, which nb_chapters does not count.
    auto** grown = static_cast<AVChapter**>(
        av_realloc_f(os->chapters, is->nb_chapters + os->nb_chapters, sizeof(*os->chapters)));
    // A null result is an error only when there are chapters to store.
    if ( !grown && is->nb_chapters )
        return AVERROR(ENOMEM);
    os->chapters = grown;
    for ( unsigned i = 0; i < is->nb_chapters; i++ )
    {
        AVChapter* in_ch = is->chapters[i];
        // An unset start time counts as the beginning of the input.
        int64_t start = of->start_time == AV_NOPTS_VALUE ? 0 : of->start_time;
        // Chapter times are still on the input's own clock, so the offset is taken out here. An
        // input that begins at 5 s and is shifted by -5 s gives 5 s for ts_off, and a chapter at 5
        // s lands on 0.
        int64_t ts_off = av_rescale_q(start - ifile->ts_offset, AV_TIME_BASE_Q, in_ch->time_base);
        // INT64_MAX means no limit and has to stay as it is: rescaling it would turn the marker
        // into an ordinary number.
        int64_t rt = of->recording_time == INT64_MAX
                         ? INT64_MAX
                         : av_rescale_q(of->recording_time, AV_TIME_BASE_Q, in_ch->time_base);
        // The chapter is over before the output begins.
        if ( in_ch->end < ts_off )
            continue;
        // Stops instead of skipping, which relies on the chapters being ordered by start time.
        if ( rt != INT64_MAX && in_ch->start > rt + ts_off )
            break;
        // Zeroed memory matters because av_dict_copy needs a null dictionary to start from. The
        // chapter belongs to the muxer context once it is stored in its array.
        auto* out_ch = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if ( !out_ch )
            return AVERROR(ENOMEM);
        out_ch->id = in_ch->id;
        out_ch->time_base = in_ch->time_base;
        // A chapter already running when the output starts is cut to begin at 0, and one that
        // outlasts the recording is cut to its length. Without a limit rt is INT64_MAX and the end
        // is kept.
        out_ch->start = FFMAX(0, in_ch->start - ts_off);
        out_ch->end = FFMIN(rt, in_ch->end - ts_off);
        if ( copy_metadata )
            av_dict_copy(&out_ch->metadata, in_ch->metadata, 0);
        os->chapters[os->nb_chapters++] = out_ch;
    }
    return 0;
}

// Runs the explicit maps first, because the flags they leave behind decide what is copied
// automatically afterwards.
int metadata_and_chapters(OutputFile* of, FileOptions* o)
{
    ManualMaps manual;
    for ( int i = 0; i < o->metadata_map.nb_opt; i++ )
    {
        int r = copy_metadata_map(of, o->metadata_map.entries[i].specifier_text,
                                  o->metadata_map.entries[i].value.str, &manual);
        if ( r < 0 )
            return r;
    }
    if ( o->chapters_input_file >= nb_input_files )
    {
        // INT_MAX asks for the automatic choice, the first input that has chapters; it lands in
        // this branch because it exceeds any file count. If no input has chapters, the -1 set here
        // skips the copy.
        if ( o->chapters_input_file == INT_MAX )
        {
            o->chapters_input_file = -1;
            for ( int i = 0; i < nb_input_files; i++ )
                if ( input_files[i]->ctx->nb_chapters )
                {
                    o->chapters_input_file = i;
                    break;
                }
        }
        else
        {
            av_log(of, AV_LOG_FATAL, "Invalid input file index %d in chapter mapping.\n",
                   o->chapters_input_file);
            return AVERROR(EINVAL);
        }
    }
    if ( o->chapters_input_file >= 0 )
    {
        // The chapters are copied even when their metadata was mapped by hand; then only their
        // tags are left behind.
        int r = copy_chapters(of, input_files[o->chapters_input_file], !manual.chapters);
        if ( r < 0 )
            return r;
    }
    // Without a global map, the first input supplies the tags of the file. Setting a key to null
    // in av_dict_set deletes it.
    if ( !manual.global && nb_input_files )
    {
        av_dict_copy(&of->fc->metadata, input_files[0]->ctx->metadata, AV_DICT_DONT_OVERWRITE);
        // A recording limit makes the source's duration tag untrue for the output.
        if ( of->recording_time != INT64_MAX )
            av_dict_set(&of->fc->metadata, "duration", nullptr, 0);
        // These tags describe the making of the source file, so they are not passed on.
        for ( const char* k : {"creation_time", "company_name", "product_name", "product_version"} )
            av_dict_set(&of->fc->metadata, k, nullptr, 0);
    }
    if ( !manual.streams )
        for ( int i = 0; i < of->nb_streams; i++ )
        {
            OutputStream* ost = of->streams[i];
            const InputStream* source = source_stream(ost);
            if ( !source )
                continue;
            av_dict_copy(&ost->st->metadata, source->st->metadata, AV_DICT_DONT_OVERWRITE);
            // The source's encoder did not make an encoded stream.
            if ( ost->stage )
                av_dict_set(&ost->st->metadata, "encoder", nullptr, 0);
        }
    return 0;
}

// Adds one program per option text, such as "title=News:program_num=5:st=0:st=1". The streams must
// exist by now, since each st is checked against their number. Keys are removed from the
// dictionary as they are used, so that whatever is left over can be reported.
int add_programs(OutputFile* of, FileOptions* o)
{
    AVFormatContext* oc = of->fc;
    for ( int i = 0; i < o->program.nb_opt; i++ )
    {
        AVDictionary* d = nullptr;
        // AV_DICT_MULTIKEY keeps repeated keys; without it the second st of a text would replace
        // the first.
        int r =
            av_dict_parse_string(&d, o->program.entries[i].value.str, "=", ":", AV_DICT_MULTIKEY);
        if ( r < 0 )
        {
            av_log(of, AV_LOG_ERROR, "Error parsing program specification %s\n",
                   o->program.entries[i].value.str);
            av_dict_free(&d);
            return r;
        }
        // Without program_num, programs are numbered from 1 in the order of the options.
        int progid = i + 1;
        AVDictionaryEntry* e = av_dict_get(d, "program_num", nullptr, 0);
        if ( e )
        {
            progid = static_cast<int>(std::strtol(e->value, nullptr, 0));
            av_dict_set(&d, e->key, nullptr, 0);
        }
        AVProgram* program = av_new_program(oc, progid);
        if ( !program )
        {
            av_dict_free(&d);
            return AVERROR(ENOMEM);
        }
        if ( (e = av_dict_get(d, "title", nullptr, 0)) )
        {
            av_dict_set(&program->metadata, e->key, e->value, 0);
            av_dict_set(&d, e->key, nullptr, 0);
        }
        // Passing the previous entry back to av_dict_get steps through the st entries one by one,
        // so e has to start as null.
        e = nullptr;
        while ( (e = av_dict_get(d, "st", e, 0)) )
        {
            int st_num = static_cast<int>(std::strtol(e->value, nullptr, 0));
            if ( st_num >= 0 && st_num < static_cast<int>(oc->nb_streams) )
                av_program_add_stream_index(oc, progid, st_num);
        }
        e = nullptr;
        // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry. program_num and title have
        // been removed, so anything other than st is unknown.
        while ( (e = av_dict_get(d, "", e, AV_DICT_IGNORE_SUFFIX)) )
        {
            if ( std::strcmp(e->key, "st") )
            {
                av_log(of, AV_LOG_FATAL, "Unknown program key %s.\n", e->key);
                av_dict_free(&d);
                return AVERROR(EINVAL);
            }
        }
        av_dict_free(&d);
    }
    return 0;
}

// Applies the user's "key=value" texts. These calls overwrite, and they run after the automatic
// copies, so the user's value replaces an inherited one.
int user_metadata(OutputFile* of, FileOptions* o)
{
    AVFormatContext* oc = of->fc;
    for ( int i = 0; i < o->metadata.nb_opt; i++ )
    {
        const char* text = o->metadata.entries[i].value.str;
        const char* eq = std::strchr(text, '=');
        if ( !eq )
        {
            av_log(of, AV_LOG_FATAL, "No '=' character in metadata string %s.\n", text);
            return AVERROR(EINVAL);
        }
        // The split is at the first '=': "title=a=b" has the key "title" and the value "a=b".
        std::string key(text, eq), val(eq + 1);
        // An empty value becomes null, which deletes the tag: "title=" removes a title copied from
        // the input.
        const char* value = val.empty() ? nullptr : val.c_str();
        char type;
        int index = 0;
        const char* spec = "";
        int r = parse_meta_spec(of, o->metadata.entries[i].specifier_text, &type, &index, &spec);
        if ( r < 0 )
            return r;
        if ( type == 's' )
        {
            // The node's stream array and the muxer context's have the same order, because
            // output_stream_create appends to both; j can therefore index either one.
            for ( int j = 0; j < of->nb_streams; j++ )
            {
                int m = stream_matches_spec_string(oc, oc->streams[j], spec);
                if ( m < 0 )
                    return m;
                if ( m )
                    av_dict_set(&oc->streams[j]->metadata, key.c_str(), value, 0);
            }
        }
        else if ( type == 'g' )
        {
            av_dict_set(&oc->metadata, key.c_str(), value, 0);
        }
        else if ( type == 'c' )
        {
            if ( index < 0 || index >= static_cast<int>(oc->nb_chapters) )
            {
                av_log(of, AV_LOG_FATAL, "Invalid chapter index %d in metadata specifier.\n",
                       index);
                return AVERROR(EINVAL);
            }
            av_dict_set(&oc->chapters[index]->metadata, key.c_str(), value, 0);
        }
        else
        {
            // The type can only be 'p' here, as parse_meta_spec refuses letters other than g, s, c
            // and p.
            if ( index < 0 || index >= static_cast<int>(oc->nb_programs) )
            {
                av_log(of, AV_LOG_FATAL, "Invalid program index %d in metadata specifier.\n",
                       index);
                return AVERROR(EINVAL);
            }
            av_dict_set(&oc->programs[index]->metadata, key.c_str(), value, 0);
        }
    }
    return 0;
}

// Gives each stream the disposition of its source, then applies either the user's texts or an
// automatic default flag, never both.
int set_dispositions(OutputFile* of, FileOptions* o)
{
    AVFormatContext* ctx = of->fc;
    int nb_streams[AVMEDIA_TYPE_NB] = {0};
    bool have_default[AVMEDIA_TYPE_NB] = {false};
    bool have_manual = false;
    // One slot per stream; a null slot means that no disposition option matched that stream.
    std::vector<const char*> texts(of->nb_streams, nullptr);
    for ( int i = 0; i < of->nb_streams; i++ )
    {
        OutputStream* ost = of->streams[i];
        if ( ost->type >= 0 && ost->type < AVMEDIA_TYPE_NB )
            nb_streams[ost->type]++;
        stream_option_get_string(ost, &o->disposition, ctx, ost->st, &texts[i]);
        have_manual |= texts[i] != nullptr;
        if ( const InputStream* source = source_stream(ost) )
        {
            ost->st->disposition = source->st->disposition;
            if ( (ost->st->disposition & AV_DISPOSITION_DEFAULT) && ost->type >= 0 )
                have_default[ost->type] = true;
        }
    }
    if ( have_manual )
    {
        for ( int i = 0; i < of->nb_streams; i++ )
        {
            if ( !texts[i] )
                continue;
            // The target field already holds the flags inherited from the source when the text is
            // applied to it.
            if ( parse_flag_text(texts[i], av_disposition_from_string,
                                 &ctx->streams[i]->disposition) < 0 )
            {
                av_log(of->streams[i], AV_LOG_ERROR, "Unable to parse option value \"%s\"\n",
                       texts[i]);
                return AVERROR(EINVAL);
            }
        }
        // A disposition given for any one stream ends the function here, so no default flag is
        // added to the others either.
        return 0;
    }
    for ( int i = 0; i < of->nb_streams; i++ )
    {
        OutputStream* ost = of->streams[i];
        if ( ost->type < 0 || ost->type >= AVMEDIA_TYPE_NB )
            continue;
        // A default is chosen only among two or more streams of a type, and only when none has it
        // yet. With two unflagged audio streams the first is marked, while a lone video stream is
        // left alone. Attached pictures are passed over.
        if ( nb_streams[ost->type] < 2 || have_default[ost->type] ||
             (ost->st->disposition & AV_DISPOSITION_ATTACHED_PIC) )
            continue;
        ost->st->disposition |= AV_DISPOSITION_DEFAULT;
        have_default[ost->type] = true;
    }
    return 0;
}

// Creates the muxer queue only when streams have to end together or a frame limit applies, and
// leaves sq_mux unset otherwise.
int setup_sync_queues(OutputFile* of, FileOptions* o)
{
    int nb_interleaved = 0;
    bool limit_frames = false;
    for ( int i = 0; i < of->nb_streams; i++ )
    {
        OutputStream* ost = of->streams[i];
        // -1 marks a stream that does not pass through the queue; attachments keep it even when
        // there is one.
        ost->sq_idx_mux = -1;
        nb_interleaved += ost->type != AVMEDIA_TYPE_ATTACHMENT;
        limit_frames |= ost->max_frames < INT64_MAX;
    }
    // -shortest needs at least two interleaved streams to compare, while a frame limit needs just
    // one: a single video stream with -shortest alone gets no queue, but with a limit of 10 frames
    // it does.
    if ( !((nb_interleaved > 1 && o->shortest) || (nb_interleaved > 0 && limit_frames)) )
        return 0;
    // Every stream is copied here, so all interleaved streams go through the muxer's queue.
    int64_t buf_size_us = static_cast<int64_t>(o->shortest_buf_duration * AV_TIME_BASE);
    // The size is in microseconds, so a duration of 10 s becomes 10000000. Both objects are stored
    // in the node at once, which keeps them reachable if one allocation fails.
    of->sq_mux = sync_queue_alloc(SYNC_QUEUE_PACKETS, buf_size_us, of);
    of->sq_pkt = av_packet_alloc();
    if ( !of->sq_mux || !of->sq_pkt )
        return AVERROR(ENOMEM);
    for ( int i = 0; i < of->nb_streams; i++ )
    {
        OutputStream* ost = of->streams[i];
        if ( ost->type == AVMEDIA_TYPE_ATTACHMENT )
            continue;
        // Under -shortest the flag is true for every stream, otherwise only for those with a frame
        // limit of their own. The result is the stream's index in the queue, which need not equal
        // its index in the file.
        int r = sync_queue_add_stream(of->sq_mux, o->shortest || ost->max_frames < INT64_MAX);
        if ( r < 0 )
            return r;
        ost->sq_idx_mux = r;
        if ( ost->max_frames != INT64_MAX )
            sync_queue_set_frame_limit(of->sq_mux, r, static_cast<uint64_t>(ost->max_frames));
    }
    return 0;
}

} // namespace

// Opens one output from its options and returns 0 or a negative error code. The file itself is not
// created here; names and options are checked and everything the header needs is prepared.
int output_file_open(FileOptions* o, const char* filename, Scheduler* sch)
{
    // Growing works on a local count, so nb_output_files never covers a slot that has no node in
    // it.
    int count = nb_output_files;
    int r = array_grow(&output_files, &count, count + 1);
    if ( r < 0 )
        return r;
    auto* of = static_cast<OutputFile*>(av_mallocz(sizeof(OutputFile)));
    if ( !of )
        return AVERROR(ENOMEM);
    // The node comes from zeroed memory and no constructor has run, so the atomic has to be
    // constructed in place before its first use.
    new (&of->current_size) std::atomic<int64_t>(0);
    output_files[nb_output_files] = of;
    of->klass = &output_file_class;
    of->index = nb_output_files++;
    // Stays -1 until the scheduler has accepted the muxer, since 0 would be a valid index.
    of->sch_idx = -1;
    snprintf(of->log_name, sizeof(of->log_name), "out#%d", of->index);

    r = resolve_recording_time(o, of);
    if ( r < 0 || (r = check_option_limits(o, of, true)) < 0 )
        return r;
    of->recording_time = o->recording_time;
    of->start_time = o->start_time;
    // A limit of nothing would let no packet through, and the run would end as a success.
    if ( o->limit_filesize <= 0 )
    {
        av_log(of, AV_LOG_ERROR,
               "Invalid file size limit for option fs: %" PRId64
               " (it must be more than 0 bytes).\n",
               o->limit_filesize);
        return AVERROR(EINVAL);
    }
    of->limit_filesize = o->limit_filesize;
    // A private copy, because entries such as preload are added for this file alone.
    av_dict_copy(&of->opts, o->g->format_options, 0);
    if ( !std::strcmp(filename, "-") )
        filename = "pipe:";
    AVFormatContext* oc = nullptr;
    // Failure is told by the null context, and r then holds the reason. The format option, when
    // given, takes the place of guessing from the file name.
    r = avformat_alloc_output_context2(&oc, nullptr, o->format, filename);
    if ( !oc )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(of, AV_LOG_FATAL, "Error initializing the muxer for %s: %s\n", filename,
               av_make_error_string(err, sizeof(err), r));
        return r;
    }
    of->fc = oc;
    hook_muxer_files(oc);
    av_strlcatf(of->log_name, sizeof(of->log_name), "/%s", oc->oformat->name);
    if ( o->recording_time != INT64_MAX )
        oc->duration = o->recording_time;
    // Lets blocking I/O of the muxer be interrupted.
    oc->interrupt_callback = int_cb;
    // AVI keeps no timestamps, only positions, and its audio always starts with the file. An
    // audio encoder's negative start would make the library move every other stream later,
    // which an AVI video stream can only show as a missing frame after its first one.
    if ( !std::strcmp(oc->oformat->name, "avi") &&
         !av_dict_get(of->opts, "avoid_negative_ts", nullptr, 0) )
        oc->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
    if ( o->bitexact )
    {
        oc->flags |= AVFMT_FLAG_BITEXACT;
        of->bitexact = 1;
    }
    else if ( AVDictionaryEntry* e = av_dict_get(of->opts, "fflags", nullptr, 0) )
    {
        // The flags text is evaluated with the muxer's own option table, so a combined text like
        // "+genpts+bitexact" is understood. Only the node's bitexact mark is set from it; the text
        // stays in of->opts.
        const AVOption* opt = av_opt_find(oc, "fflags", nullptr, 0, 0);
        int flags = 0;
        if ( opt && av_opt_eval_flags(oc, opt, e->value, &flags) >= 0 &&
             (flags & AVFMT_FLAG_BITEXACT) )
            of->bitexact = 1;
    }
    of->sch = sch;
    // Has to come before the streams, because output_stream_create registers each of them under
    // of->sch_idx.
    r = scheduler_add_muxer(sch, muxer_thread_main, mux_write_header, of,
                            !std::strcmp(oc->oformat->name, "rtp"), o->thread_queue_size);
    if ( r < 0 )
        return r;
    of->sch_idx = r;
    // Set before the streams are created, as the automatic selection passes of->url to
    // av_guess_codec.
    of->url = filename;
    r = create_output_streams(of, o);
    if ( r )
        return r;
    // Waits until every stream has picked its options; reported any earlier, options meant for a
    // later stream would look unused.
    r = report_unused_codec_options(o->g->codec_options, of->enc_opts_used, of, 0);
    av_dict_free(&of->enc_opts_used);
    if ( r < 0 )
        return r;
    if ( (oc->oformat->flags & AVFMT_NEEDNUMBER) && !av_filename_number_test(oc->url) )
    {
        av_log(of, AV_LOG_FATAL,
               "Output filename '%s' does not contain a numeric pattern like '%%d', which is "
               "required by output format '%s'.\n",
               oc->url, oc->oformat->name);
        return AVERROR(EINVAL);
    }
    if ( !(oc->oformat->flags & AVFMT_NOFILE) )
    {
        // The file itself is opened with the header (mux_write_header): every refusal of
        // the command line and of the start comes before anything is truncated.
        r = check_output_overwrite(filename);
        if ( r < 0 )
            return r;
    }
    else if ( !std::strcmp(oc->oformat->name, "image2") && !av_filename_number_test(filename) )
    {
        // A single picture is asked about like an ordinary file, although its muxer opens files by
        // itself. A numbered pattern does not take this branch.
        r = check_output_overwrite(filename);
        if ( r < 0 )
            return r;
    }
    // The picture muxer keeps the name (or its pattern) in a buffer of 1024 bytes: a longer
    // one would be cut to some other name.
    if ( !std::strcmp(oc->oformat->name, "tee") )
    {
        const std::vector<TeeSlave> slaves = tee_slaves(filename);
        std::string list;
        if ( (r = tee_slaves_aborting_by_default(of, slaves, list)) < 0 )
            return r;
        r = claim_tee_slaves(slaves, of->index);
        if ( r < 0 )
            return r;
        // The context owns its url, so the old text is freed and a copy is put in its place; list
        // goes out of scope at the end of this block.
        av_freep(&oc->url);
        if ( !(oc->url = av_strdup(list.c_str())) )
            return AVERROR(ENOMEM);
    }
    if ( !std::strcmp(oc->oformat->name, "image2") )
    {
        // 1023 characters and the terminating zero fill the 1024 bytes exactly.
        r = check_written_file("Output", filename, 1023);
        if ( r < 0 )
            return r;
        r = check_first_picture(filename, of->opts);
        if ( r < 0 )
            return r;
    }
    // Seconds become microseconds, 0.5 giving 500000. A value of 0 adds no option at all.
    if ( o->mux_preload )
        av_dict_set_int(&of->opts, "preload", static_cast<int64_t>(o->mux_preload * AV_TIME_BASE),
                        0);
    oc->max_delay = static_cast<int>(o->mux_max_delay * AV_TIME_BASE);
    if ( (r = metadata_and_chapters(of, o)) < 0 )
        return r;
    // Forced key frames may name the chapters just copied.
    for ( int i = 0; i < of->nb_streams; i++ )
        if ( of->streams[i]->stage &&
             (r = transcode_stage_parse_key_frames(of->streams[i]->stage)) < 0 )
            return r;
    if ( o->stream_groups.nb_opt )
    {
        av_log(of, AV_LOG_FATAL, "Stream groups are not supported by these libraries.\n");
        return AVERROR(ENOSYS);
    }
    // Programs come first so that user metadata such as "p:0" can address them.
    if ( (r = add_programs(of, o)) < 0 || (r = user_metadata(of, o)) < 0 )
        return r;
    if ( (r = set_dispositions(of, o)) < 0 )
    {
        av_log(of, AV_LOG_FATAL, "Error setting output stream dispositions\n");
        return r;
    }
    // Relies on the frame limits that output_stream_create stored in each stream.
    if ( (r = setup_sync_queues(of, o)) < 0 )
    {
        av_log(of, AV_LOG_FATAL, "Error setting up output sync queues\n");
        return r;
    }
    for ( int i = 0; i < of->nb_streams; i++ )
    {
        // Encoded streams set up their bitstream filter once the encoder has opened.
        if ( of->streams[i]->stage )
            continue;
        // Copied streams and attachments have no encoder to wait for, so their filter is set up at
        // once.
        r = init_stream_bitstream_filter(of, of->streams[i]);
        if ( r < 0 )
            return r;
    }
    return 0;
}

// An atomic load, so the size can be read while another thread is updating it.
int64_t output_file_current_size(const OutputFile* of)
{
    return of->current_size.load();
}

} // namespace dezadi
