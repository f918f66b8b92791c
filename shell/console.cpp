// Start-up in its fixed order, the console loop and shutdown.

#include "shell/console.h"

#include <cstdio>
#include <string_view>

#include "config/options.h"
#include "eval/cache.h"
#include "protocol/uci.h"
#include "protocol/xboard.h"
#include "search/hash.h"
#include "search/startup.h"
#include "shell/testmode.h"

// Brings the engine up: every step needs the options, and the tables need
// the keys' start-up to have run first.
void startup() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::printf("Initialization, please wait\n");
    startengine("option.ini", START_KEY_FILE | START_ALLOCATE);

    std::printf("\n");
    std::printf("===========================\n");
    std::printf("Tarvo %s chess engine\n", VERSION);
    std::printf("===========================\n");
    std::printf("\n");
}

int readword(char* word, int size) {
    int c;
    do {
        c = std::getchar();
    } while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
    if (c == EOF) return 0;
    int n = 0;
    bool overlong = false;
    while (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
        if (n < size - 1) word[n++] = char(c);
        else overlong = true;
        c = std::getchar();
    }
    word[n] = '\0';
    if (overlong) word[0] = '\0';
    return 1;
}

void consoleloop() {
    char word[256];
    for (;;) {
        std::printf("\nType test to enter in testing mode\n");
        std::printf("Type quit to exit\n");
        std::printf("Tarvo> ");
        if (!readword(word, sizeof word)) {
            // End of input ends the program as "quit" does.
            std::printf("\nBye!!\n");
            return;
        }
        std::string_view w(word);
        if (w == "test") {
            testmode();
        } else if (w == "xboard") {
            xboardloop();
            return;
        } else if (w == "uci") {
            // UCI GUIs send "uci" first: the second protocol, for good.
            uciloop();
            return;
        } else if (w == "quit") {
            std::printf("\nBye!!\n");
            return;
        }
    }
}

void shutdown() {
    if (use_transposition) freehash();
    if (use_evaluation_cache) freecache();
}
