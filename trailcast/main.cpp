/*
 * Hands the command line to run, whose result becomes the exit status.
 */
#include "trailcast/trailcast_app.hpp"

int main(int argc, char** argv)
{
    return trailcast::run(argc, argv);
}
