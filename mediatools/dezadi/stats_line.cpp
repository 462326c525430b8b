/*
 * A format string becomes a list of components when a stream is opened, and each later line is
 * printed by walking that list in order. Parsing rejects a directive that does not fit the stage,
 * so the writer can read the frame or the packet without checking again. Output files sit in a
 * process-wide list keyed by path, and a stream naming a path already in it gets the same entry.
 * One mutex guards that list and another in each entry keeps a line whole while streams write in
 * turn. The close call deletes the entries, so it has to come after the last write through any
 * format.
 */
#include "mediatools/dezadi/stats_line.h"

#include "mediatools/dezadi/side_record.h"
#include "mediatools/dezadi/transcoder.h"

#include <pthread.h>

#include <cinttypes>
#include <cstring>

namespace dezadi {

struct StatsFile
{
    // The key for sharing, compared as plain text: two spellings of one location count as two
    // entries.
    std::string path;
    AVIOContext* io = nullptr;
    // Held for a whole line, not for each write, so that lines of streams sharing the file do not
    // mix.
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
};

namespace {

enum Directive
{
    // Has to stay 0, the kind that a format component uses for literal text.
    LITERAL = 0,
    FIDX,
    SIDX,
    N,
    NI,
    TB,
    TBI,
    PTS,
    T,
    PTSI,
    TI,
    DTS,
    DT,
    SN,
    SAMP,
    SIZE,
    BR,
    ABR,
    KEY,
};

// One name accepted between braces, with the side of the encoder on which its value exists.
struct DirectiveName
{
    const char* name;
    Directive kind;
    int allowed; // 0 both sides, 1 pre only, 2 post only
    bool input_related;
};

const DirectiveName directives[] = {
    {"fidx", FIDX, 0, false}, {"sidx", SIDX, 0, false}, {"n", N, 0, false},
    {"ni", NI, 0, true},      {"tb", TB, 0, false},     {"tbi", TBI, 0, true},
    {"pts", PTS, 0, false},   {"t", T, 0, false},       {"ptsi", PTSI, 0, true},
    {"ti", TI, 0, true},      {"dts", DTS, 2, false},   {"dt", DT, 2, false},
    {"sn", SN, 1, false},     {"samp", SAMP, 1, false}, {"size", SIZE, 2, false},
    {"br", BR, 2, false},     {"abr", ABR, 2, false},   {"key", KEY, 2, false},
};

// Guards the list only; the contents of an entry are written under the entry's own lock.
pthread_mutex_t files_lock = PTHREAD_MUTEX_INITIALIZER;
std::vector<StatsFile*> files;

// Finds the entry for path or opens a new one. The list lock stays held through the search, the
// checks and the opening, so two streams starting together with one path cannot both open it. A
// new entry joins the list only once its file is open; on failure it is deleted and *out is left
// as it was.
int open_shared(const char* path, StatsFile** out, void* logctx)
{
    pthread_mutex_lock(&files_lock);
    for ( StatsFile* f : files )
        if ( f->path == path )
        {
            *out = f;
            pthread_mutex_unlock(&files_lock);
            return 0;
        }
    int r = check_written_file("Statistics file", path);
    if ( r >= 0 )
        r = claim_written_file("Statistics file", path, "statistics");
    if ( r < 0 )
    {
        pthread_mutex_unlock(&files_lock);
        return r;
    }
    auto* f = new StatsFile();
    f->path = path;
    FileMaking making(path);
    r = cli_common::open_replacing(&f->io, path, *side_file_replacement(), nullptr, nullptr);
    if ( r >= 0 )
        note_side_file_made(making);
    if ( r < 0 )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(logctx, AV_LOG_ERROR, "Error opening stats file '%s': %s\n", path,
               av_make_error_string(err, sizeof(err), r));
        delete f;
        pthread_mutex_unlock(&files_lock);
        return r;
    }
    files.push_back(f);
    *out = f;
    pthread_mutex_unlock(&files_lock);
    return 0;
}

} // namespace

// Scans fmt once, collecting literal text until a brace starts a directive. A parse error returns
// with the components found so far still in f but with f->file not set here, and stats_line_write
// prints nothing while that pointer is null.
int stats_line_format_open(StatsLineFormat* f, const char* path, const char* fmt, int pre,
                           int file_index, int stream_index, void* logctx)
{
    if ( !fmt )
        fmt = "{fidx} {sidx} {n} {t}";
    f->file_index = file_index;
    f->stream_index = stream_index;
    std::string text;
    for ( const char* p = fmt; *p; )
    {
        // A backslash makes the next character literal, so \{ prints a brace. A lone backslash at
        // the very end has nothing to escape and is kept as text.
        if ( *p == '\\' && p[1] )
        {
            text += p[1];
            p += 2;
            continue;
        }
        if ( *p != '{' )
        {
            text += *p++;
            continue;
        }
        // Pending text goes in before the directive, which keeps the list in output order: "{n} at
        // {t}" gives N, the literal " at ", then T.
        if ( !text.empty() )
            f->components.push_back({LITERAL, text});
        text.clear();
        p++;
        std::string name;
        while ( *p && *p != '}' )
        {
            // Escapes work inside braces too, so an escaped closing brace becomes part of the name
            // instead of ending it.
            if ( *p == '\\' && p[1] )
                p++;
            name += *p++;
        }
        if ( !*p )
        {
            av_log(logctx, AV_LOG_ERROR, "Missing closing brace in: %s\n", fmt);
            return AVERROR(EINVAL);
        }
        p++;
        if ( name.empty() )
        {
            av_log(logctx, AV_LOG_ERROR, "Empty formatting directive in: %s\n", fmt);
            return AVERROR(EINVAL);
        }
        const DirectiveName* d = nullptr;
        for ( const DirectiveName& c : directives )
            if ( name == c.name )
                d = &c;
        if ( !d )
        {
            av_log(logctx, AV_LOG_ERROR, "Invalid format directive: %s\n", name.c_str());
            return AVERROR(EINVAL);
        }
        // The writer relies on this test: SAMP reads the frame, while DTS, DT, SIZE, BR, ABR and
        // KEY read the packet, and the other one may be null.
        if ( (d->allowed == 1 && !pre) || (d->allowed == 2 && pre) )
        {
            av_log(logctx, AV_LOG_ERROR, "Format directive '%s' may only be used %s-encoding\n",
                   name.c_str(), d->allowed == 1 ? "pre" : "post");
            return AVERROR(EINVAL);
        }
        f->components.push_back({d->kind, name});
    }
    if ( !text.empty() )
        f->components.push_back({LITERAL, text});
    // The file comes last, so a bad format neither creates nor replaces anything on disk.
    return open_shared(path, &f->file, logctx);
}

// Prints one line for a subject that must hold a frame or a packet, matching the pre value the
// format was opened with. If both are set, the frame supplies the time base and pts.
void stats_line_write(StatsLineFormat* f, const StatsSubject& s)
{
    if ( !f->file )
        return;
    AVIOContext* io = f->file->io;
    AVRational tb = s.frame ? s.frame->time_base : s.pkt->time_base;
    int64_t pts = s.frame ? s.frame->pts : s.pkt->pts;
    // The decoder's numbering and timestamps travel in the record; without one the fresh
    // record's values are printed.
    const TranscodeSideRecord* rec =
        s.frame ? frame_side_record(s.frame) : packet_side_record(s.pkt);
    const uint64_t dec_n = rec ? static_cast<uint64_t>(rec->dec_frame_number) : UINT64_MAX;
    const AVRational dec_tb = rec ? rec->dec_time_base : AVRational{0, 1};
    const int64_t dec_pts = rec ? rec->dec_pts : INT64_MAX;
    pthread_mutex_lock(&f->file->lock);
    for ( const StatsLineFormat::Component& c : f->components )
    {
        switch ( c.kind )
        {
            case LITERAL:
                avio_write(io, reinterpret_cast<const unsigned char*>(c.text.data()),
                           static_cast<int>(c.text.size()));
                break;
            case FIDX:
                avio_printf(io, "%d", f->file_index);
                break;
            case SIDX:
                avio_printf(io, "%d", f->stream_index);
                break;
            case N:
                avio_printf(io, "%" PRIu64, s.n);
                break;
            case NI:
                avio_printf(io, "%" PRIu64, dec_n);
                break;
            case TB:
                avio_printf(io, "%d/%d", tb.num, tb.den);
                break;
            case TBI:
                avio_printf(io, "%d/%d", dec_tb.num, dec_tb.den);
                break;
            case PTS:
                avio_printf(io, "%" PRId64, pts);
                break;
            case T:
                // A missing timestamp prints as nan here, whereas {pts} prints its raw integer.
                // With pts 180000 and a time base of 1/90000 the result is 2.
                avio_printf(io, "%g", pts == AV_NOPTS_VALUE ? NAN : pts * av_q2d(tb));
                break;
            case PTSI:
                avio_printf(io, "%" PRId64, dec_pts);
                break;
            case TI:
                // Tested first because the fallback time base 0/1 would turn the unknown value
                // into a plausible 0.
                if ( dec_pts == INT64_MAX )
                    avio_printf(io, "inf");
                else
                    avio_printf(io, "%g", dec_pts * av_q2d(dec_tb));
                break;
            case DTS:
                avio_printf(io, "%" PRId64, s.pkt->dts);
                break;
            case DT:
                avio_printf(io, "%g", s.pkt->dts == AV_NOPTS_VALUE ? NAN : s.pkt->dts * av_q2d(tb));
                break;
            case SN:
                avio_printf(io, "%" PRIu64, s.samples_encoded);
                break;
            case SAMP:
                avio_printf(io, "%d", s.frame->nb_samples);
                break;
            case SIZE:
                avio_printf(io, "%d", s.pkt->size);
                break;
            case BR:
                // Bits per second over this packet alone. A duration of 0 counts as one tick,
                // which avoids dividing by zero: 5000 bytes at 1/25 give 40000 / 0.04 = 1000000.
                avio_printf(io, "%g", s.pkt->size * 8 / (FFMAX(s.pkt->duration, 1) * av_q2d(tb)));
                break;
            case ABR:
            {
                // The average runs from time zero to this dts, so 250000 bytes at 2 seconds give
                // 1000000. A dts of zero, a negative one or a missing one (the most negative
                // integer) gives -1.
                double t = s.pkt->dts * av_q2d(tb);
                avio_printf(io, "%g", t > 0 ? s.bytes_encoded * 8 / t : -1.0);
                break;
            }
            case KEY:
                avio_w8(io, (s.pkt->flags & AV_PKT_FLAG_KEY) ? 'K' : 'N');
                break;
            default:
                break;
        }
    }
    avio_w8(io, '\n');
    // Flushing under the lock pushes each finished line out of the buffer at once instead of at
    // close.
    avio_flush(io);
    pthread_mutex_unlock(&f->file->lock);
}

// Formats keep plain pointers to the entries deleted here, and the list lock does not hold back a
// writer, so encoding and muxing must have stopped before this call.
void stats_files_close()
{
    pthread_mutex_lock(&files_lock);
    for ( StatsFile* f : files )
    {
        close_side_file(&f->io, "encoder statistics file");
        delete f;
    }
    files.clear();
    pthread_mutex_unlock(&files_lock);
}

} // namespace dezadi
