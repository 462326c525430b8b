// The floor of a probe's start-up: links the libraries a probe of a file needs, opens the
// file, reads its stream information and closes it, printing nothing.
extern "C" {
#include <libavformat/avformat.h>
}

int main(int argc, char** argv)
{
    if ( argc != 2 )
        return 2;
    AVFormatContext* input = nullptr;
    if ( avformat_open_input(&input, argv[1], nullptr, nullptr) < 0 )
        return 1;
    int r = avformat_find_stream_info(input, nullptr);
    avformat_close_input(&input);
    return r < 0;
}
