// Tarvo: a chess engine for xboard-protocol interfaces.

#include "shell/console.h"

int main() {
    startup();
    consoleloop();
    shutdown();
    return 0;
}
