#include "mediatools/dezadi/transcoder.h"

int main(int argc, char **argv)
{
    return dezadi::transcoder_main(argc, argv);
}
