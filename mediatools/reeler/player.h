// The player's entry: command line, SDL set-up, the player state, the event loop with the
// key and mouse commands, and the one orderly way out.
#pragma once

namespace reeler {

int player_main(int argc, char** argv);

} // namespace reeler
