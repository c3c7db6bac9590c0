// KVEEngine, the player: runs a pack in a window, or headless without a display.
#include <cstdio>
#include <string>
#include <vector>

#include "Player/Linux/PlayerPacks.h"
#include "Player/Linux/PlayerShell.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return Velmora::Player::Linux::RunPlayer(arguments, Velmora::Player::Linux::ResourceRoot(), stdout, stderr);
}
