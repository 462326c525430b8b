#include "mediatools/sondar/prober.h"

#include "compat/output_guard/stop_signals.h"

int main(int argc, char** argv)
{
    // A report cut short by a signal leaves the one there before, and nothing beside it.
    output_guard::remove_new_files_on_stop_signals();
    return sondar::prober_main(argc, argv);
}
