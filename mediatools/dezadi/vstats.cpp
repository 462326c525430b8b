// The -vstats report: one line per encoded video packet, for every video stream, in one file
// opened at the first packet.
#include "mediatools/dezadi/transcode_stage.h"

#include <pthread.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace dezadi {

namespace {
// Guards the file pointer and also keeps each report line whole: a line is built from several
// fprintf calls, so two encoder threads writing at once would mix their pieces.
pthread_mutex_t vstats_lock = PTHREAD_MUTEX_INITIALIZER;
FILE* vstats_file = nullptr;
} // namespace

int vstats_write(TranscodeStage* s, const AVPacket* pkt)
{
    if ( !settings.vstats_filename )
        return 0;
    size_t sd_size = 0;
    const uint8_t* sd = av_packet_get_side_data(pkt, AV_PKT_DATA_QUALITY_STATS, &sd_size);
    // Each field is read only when the side data is long enough to hold it. Without a quality
    // value -1 stands in for it, and the line is still written.
    int quality = sd && sd_size >= 4 ? static_cast<int>(AV_RL32(sd)) : -1;
    int pict_type = sd && sd_size >= 5 ? sd[4] : static_cast<int>(AV_PICTURE_TYPE_NONE);
    int nb_errors = sd && sd_size >= 6 ? sd[5] : 0;
    double psnr = -1;
    AVCodecContext* enc = s->enc;
    if ( (enc->flags & AV_CODEC_FLAG_PSNR) && nb_errors && sd_size >= 16 )
    {
        // The error sum becomes a mean squared error relative to the peak of 255. For 1920x1080
        // and a sum of 20736000 the mean is 10, p is 10 / 65025, and the result is about 38.13 dB.
        double p =
            static_cast<double>(AV_RL64(sd + 8)) / (enc->width * enc->height * 255.0 * 255.0);
        if ( p >= 0 && p <= 1 )
            psnr = -10.0 * log10(p);
    }
    pthread_mutex_lock(&vstats_lock);
    if ( !vstats_file )
    {
        // Complete only with the run: it takes the place of an older report when the run
        // succeeds (side_files_settle).
        output_guard::Replacement* replacement = side_file_replacement();
        if ( int r = cli_common::prepare_replacing(*replacement, settings.vstats_filename); r < 0 )
        {
            pthread_mutex_unlock(&vstats_lock);
            return r;
        }
        FileMaking making(settings.vstats_filename);
        vstats_file = fopen(replacement->written_path().c_str(), "w");
        if ( vstats_file )
            note_side_file_made(making);
        if ( !vstats_file )
        {
            // Saved before perror, which may itself change errno.
            int e = errno;
            perror("fopen");
            pthread_mutex_unlock(&vstats_lock);
            return e > 0 ? -e : AVERROR(EIO);
        }
    }
    FILE* f = vstats_file;
    // Turns lambda units back into a quantiser: 236 / 118 gives q= 2.0.
    float q = static_cast<float>(quality) / FF_QP2LAMBDA;
    if ( settings.vstats_version <= 1 )
        fprintf(f, "frame= %5llu q= %2.1f ", static_cast<unsigned long long>(s->packets_encoded),
                q);
    else
        fprintf(f, "out= %2d st= %2d frame= %5llu q= %2.1f ", s->of->index, s->ost->index,
                static_cast<unsigned long long>(s->packets_encoded), q);
    if ( psnr >= 0 )
        fprintf(f, "PSNR= %6.2f ", psnr);
    fprintf(f, "f_size= %6d ", pkt->size);
    // The floor of 0.01 s keeps the average below from dividing by zero or a negative time at the
    // start of a stream.
    double t = FFMAX(0.01, pkt->dts * av_q2d(pkt->time_base));
    // Takes the packet as lasting one tick of the encoder time base: 5000 bytes at 1/25 give 1000
    // kbit/s.
    double br = pkt->size * 8 / av_q2d(enc->time_base) / 1000.0;
    double avg_br = static_cast<double>(s->bytes_encoded) * 8 / t / 1000.0;
    fprintf(f, "s_size= %8.0fKiB time= %0.3f br= %7.1fkbits/s avg_br= %7.1fkbits/s ",
            static_cast<double>(s->bytes_encoded) / 1024, t, br, avg_br);
    fprintf(f, "type= %c\n", av_get_picture_type_char(static_cast<AVPictureType>(pict_type)));
    pthread_mutex_unlock(&vstats_lock);
    return 0;
}

void vstats_close()
{
    pthread_mutex_lock(&vstats_lock);
    if ( vstats_file )
        close_side_file(vstats_file, "vstats file");
    // Reset under the lock, because a null pointer is what makes vstats_write open the file.
    vstats_file = nullptr;
    pthread_mutex_unlock(&vstats_lock);
}

} // namespace dezadi
