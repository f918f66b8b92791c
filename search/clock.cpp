// Time control and input polling: the one question every node asks.
#include "search/clock.h"

#include <sys/select.h>

#include <chrono>

#include "config/options.h"
#include "position/position.h"
#include "search/think.h"

uint32_t start_time = 0;
uint32_t stop_time = 0;
uint8_t stop_search = 0;
uint8_t pondering = 0;
int (*search_poll)() = nullptr;
uint8_t whole_first_iteration = 0;

// Milliseconds of a steady clock (immune to changes of the wall clock),
// truncated to 32 bits; differences of two readings wrap correctly.
uint32_t getms() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// 1 when a read of standard input would not block: select on descriptor 0
// alone with a zero timeout.  Nothing is read.
int inputready() {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(0, &readable);
    timeval no_wait{0, 0};
    if (select(1, &readable, nullptr, nullptr, &no_wait) <= 0) return 0;
    return FD_ISSET(0, &readable) ? 1 : 0;
}

// 1 when the search must end now.  Run at every node after its node has
// been counted; the caller raises stop_search.  The limits are the time
// manager's (timeman.h).
int stopcheck() {
    // Under UCI the first iteration always completes, so that every "go"
    // gets a searched move: until then only the interface can stop it.
    if (!whole_first_iteration || iteration_depth > 1) {
        // A fixed time per move reads the clock at every node.
        if (time_mode == TIME_FIXED && getms() >= stop_time) return 1;
        // A ponder search ends as soon as the opponent's input arrives.
        if (thinking_on_opponent_time && pondering && inputready()) return 1;
        // Otherwise the clock, when there is one, is read once every 1024 nodes.
        if ((nodes & 0x3ff) == 0 && time_mode != TIME_NONE && getms() >= stop_time) return 1;
        if (node_limit != 0 && nodes >= node_limit) return 1;
    }
    // The protocol loop's input ("stop", "quit").
    if (search_poll != nullptr && search_poll()) return 1;
    return 0;
}
