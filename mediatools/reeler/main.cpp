/*
 * Hands the command line to reeler::player_main and returns its result as exit status.
 */
#include "mediatools/reeler/player.h"

int main(int argc, char** argv)
{
    return reeler::player_main(argc, argv);
}
