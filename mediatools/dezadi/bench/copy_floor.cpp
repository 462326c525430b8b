// What a stream copy cannot go below with these libraries: open the input, read its stream
// information as the transcoder does, copy every packet into a new file of the same format,
// write the trailer. Printing nothing, no threads.
//   dezadi_copy_floor [-noprobe] [-noparse] [-buffer BYTES] [-direct] [-times] INPUT OUTPUT
// -noprobe skips reading the stream information (the container's own header is used);
// -noparse keeps the library's parsers away from the packets;
// -buffer writes through an I/O buffer of that size (on a plain file descriptor) instead of the
// library's own 32 KiB one, so that the kernel sees fewer, larger writes; -direct writes with av_write_frame, the packets
// already being in order, instead of av_interleaved_write_frame; -times prints the wall time
// of each step (opening, stream information, packets, trailer).
extern "C" {
#include <libavformat/avformat.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int fd_write(void* opaque, uint8_t* buf, int size)
{
    for ( int done = 0; done < size; )
    {
        ssize_t n = write(*static_cast<int*>(opaque), buf + done, static_cast<size_t>(size - done));
        if ( n < 0 )
            return AVERROR(errno);
        done += static_cast<int>(n);
    }
    return size;
}

int64_t fd_seek(void* opaque, int64_t offset, int whence)
{
    int fd = *static_cast<int*>(opaque);
    if ( whence == AVSEEK_SIZE )
    {
        off_t here = lseek(fd, 0, SEEK_CUR);
        off_t end = lseek(fd, 0, SEEK_END);
        lseek(fd, here, SEEK_SET);
        return end;
    }
    off_t r = lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return r < 0 ? AVERROR(errno) : r;
}

AVIOContext* fd_context(int* fd, int size)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(static_cast<size_t>(size)));
    if ( !buffer )
        return nullptr;
    return avio_alloc_context(buffer, size, 1, fd, nullptr, fd_write, fd_seek);
}

void free_fd_context(AVIOContext** io)
{
    if ( !*io )
        return;
    av_freep(&(*io)->buffer);
    avio_context_free(io);
}

bool print_times = false;

// Prints the wall time since the previous step (the first step starts the clock).
void step(const char* name)
{
    static timespec last = {};
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if ( print_times && name )
        fprintf(stderr, "%-20s %7.1f ms\n", name,
                double(now.tv_sec - last.tv_sec) * 1000.0 +
                    double(now.tv_nsec - last.tv_nsec) / 1e6);
    last = now;
}

int fail(const char* what, int r)
{
    char text[AV_ERROR_MAX_STRING_SIZE];
    av_strerror(r, text, sizeof(text));
    fprintf(stderr, "%s: %s\n", what, text);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    bool probe = true, direct = false, parse = true;
    int buffer = 0;
    int a = 1;
    for ( ; a < argc - 2; a++ )
    {
        if ( !strcmp(argv[a], "-noprobe") )
            probe = false;
        else if ( !strcmp(argv[a], "-noparse") )
            parse = false;
        else if ( !strcmp(argv[a], "-times") )
            print_times = true;
        else if ( !strcmp(argv[a], "-direct") )
            direct = true;
        else if ( !strcmp(argv[a], "-buffer") && a + 1 < argc - 2 )
            buffer = atoi(argv[++a]);
        else
            break;
    }
    if ( a != argc - 2 || (buffer && buffer < 4096) )
    {
        fprintf(stderr,
                "usage: %s [-noprobe] [-noparse] [-buffer BYTES] [-direct] [-times] INPUT OUTPUT\n",
                argv[0]);
        return 2;
    }
    const char* in_name = argv[a];
    const char* out_name = argv[a + 1];

    int out_fd = -1;
    AVIOContext* out_io = nullptr;
    if ( buffer )
    {
        out_fd = open(out_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if ( out_fd < 0 )
            return fail(out_name, AVERROR(errno));
        out_io = fd_context(&out_fd, buffer);
        if ( !out_io )
            return fail("I/O buffer", AVERROR(ENOMEM));
    }
    step(nullptr);
    AVFormatContext* in = avformat_alloc_context();
    if ( !in )
        return fail("input", AVERROR(ENOMEM));
    if ( !parse )
        in->flags |= AVFMT_FLAG_NOPARSE;
    int r = avformat_open_input(&in, in_name, nullptr, nullptr);
    if ( r < 0 )
        return fail(in_name, r);
    step("open");
    if ( probe && (r = avformat_find_stream_info(in, nullptr)) < 0 )
        return fail("stream information", r);
    step("stream information");

    AVFormatContext* out = nullptr;
    r = avformat_alloc_output_context2(&out, nullptr, nullptr, out_name);
    if ( r < 0 )
        return fail(out_name, r);
    for ( unsigned i = 0; i < in->nb_streams; i++ )
    {
        AVStream* st = avformat_new_stream(out, nullptr);
        if ( !st || (r = avcodec_parameters_copy(st->codecpar, in->streams[i]->codecpar)) < 0 )
            return fail("output stream", st ? r : AVERROR(ENOMEM));
        st->codecpar->codec_tag = 0;
        st->time_base = in->streams[i]->time_base;
    }
    if ( out_io )
        out->pb = out_io;
    else if ( (r = avio_open(&out->pb, out_name, AVIO_FLAG_WRITE)) < 0 )
        return fail(out_name, r);
    if ( (r = avformat_write_header(out, nullptr)) < 0 )
        return fail("header", r);
    step("output header");

    AVPacket* pkt = av_packet_alloc();
    while ( (r = av_read_frame(in, pkt)) >= 0 )
    {
        av_packet_rescale_ts(pkt, in->streams[pkt->stream_index]->time_base,
                             out->streams[pkt->stream_index]->time_base);
        pkt->pos = -1;
        r = direct ? av_write_frame(out, pkt) : av_interleaved_write_frame(out, pkt);
        av_packet_unref(pkt);
        if ( r < 0 )
            return fail("write", r);
    }
    if ( r != AVERROR_EOF )
        return fail("read", r);
    step("packets");
    if ( (r = av_write_trailer(out)) < 0 )
        return fail("trailer", r);
    step("trailer");

    av_packet_free(&pkt);
    avformat_close_input(&in);
    if ( out_io )
    {
        avio_flush(out_io);
        free_fd_context(&out_io);
        if ( close(out_fd) < 0 )
            return fail("close", AVERROR(errno));
    }
    else
    {
        avio_closep(&out->pb);
    }
    avformat_free_context(out);
    return 0;
}
