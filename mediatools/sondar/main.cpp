#include "mediatools/sondar/prober.h"

int main(int argc, char** argv)
{
    return sondar::prober_main(argc, argv);
}
