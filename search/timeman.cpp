// The time manager: the one place where what the interface asked becomes
// the depth, node and time limits of a search.
#include "search/timeman.h"

#include <climits>

#include "config/options.h"
#include "position/position.h"
#include "search/clock.h"
#include "search/think.h"

int time_per_move = 0;
int soft_time_per_move = 0;
uint32_t soft_stop_time = 0;
int time_mode = TIME_MOVES;
uint64_t node_limit = 0;

namespace {

// What the engine's own search keeps back of a reported clock: the GUI's
// and the pipes' overhead (a search may end a little after its budget, and
// a fixed time per move can be the clock's whole time).  On a nearly empty
// clock the budget falls to 0: the search then ends at its first clock
// reading and the move comes at once.
constexpr int CLOCK_RESERVE_MS = 50;

// The budget of the clock rules, before the reserve, and its mode; -1 when
// the limits give no time at all.
int clockbudget(const Limits& l, int* mode) {
    if (l.movetime >= 0) {
        *mode = TIME_FIXED;
        return l.movetime;
    }
    if (l.movestogo > 0) {
        const int clock = l.base >= 0 ? l.base : l.time;
        if (clock < 0) return -1;
        *mode = TIME_MOVES;
        return int(uint64_t(clock) / (uint64_t(l.movestogo) + 1));
    }
    if (l.movestogo == 0) {
        const int clock = l.time >= 0 ? l.time : l.base;
        if (clock < 0) return -1;
        *mode = TIME_WHOLE_GAME;
        return int(unsigned(clock) / 30u);
    }
    return -1;
}

// Moves left in a game without a move count, as far as the budget cares.
constexpr int GAME_MOVES = 30;

}  // namespace

MoveBudget movebudget(int64_t clock_ms, int64_t increment_ms, int moves_to_go) {
    int64_t usable = clock_ms - CLOCK_RESERVE_MS - clock_ms / 20;
    if (usable < 0) usable = 0;
    if (increment_ms < 0) increment_ms = 0;
    // An even share of the time left over the moves to go (one more with a
    // move count, so that the last move before the control keeps some),
    // and three quarters of what each move brings back.
    const int64_t share = moves_to_go > 0 ? usable / (moves_to_go + 1) : usable / GAME_MOVES;
    int64_t target = share + increment_ms * 3 / 4;
    if (target > usable) target = usable;
    // An iteration started after half the target would mostly end past it;
    // one that runs long may take up to three targets.
    int64_t hard = 3 * target;
    if (hard > usable) hard = usable;
    MoveBudget b;
    b.soft = int(target / 2 > INT_MAX ? INT_MAX : target / 2);
    b.hard = int(hard > INT_MAX ? INT_MAX : hard);
    return b;
}

void setsearchlimits() {
    const Limits& l = limits;
    max_depth = l.depth > 0 && l.depth < MAX_PLY ? l.depth : MAX_PLY;
    node_limit = l.nodes;

    int mode = TIME_MOVES;
    int budget = l.infinite || l.ponder ? -1 : clockbudget(l, &mode);
    if (budget < 0) {
        if (l.infinite || l.ponder || l.depth > 0 || l.nodes > 0) {
            time_per_move = soft_time_per_move = INT_MAX;
            time_mode = TIME_NONE;
            return;
        }
        // Nothing would end the search: no time was given, so none is spent.
        budget = 0;
        mode = TIME_MOVES;
    }
    if (time_manager && l.time >= 0 && !pondering && mode != TIME_FIXED) {
        // The time manager.  xboard's "level" gives the moves of a whole
        // control (and its base): the engine's moves so far are half the
        // plies of the game.  UCI's movestogo already counts down.
        int to_go = l.movestogo > 0 ? l.movestogo : 0;
        if (to_go > 0 && l.base >= 0) to_go = l.movestogo - (history_len / 2) % l.movestogo;
        const MoveBudget b = movebudget(l.time, l.inc, to_go);
        time_per_move = b.hard;
        soft_time_per_move = b.soft;
        time_mode = mode;
        return;
    }
    if (l.time >= 0 && !pondering) {
        int most = l.time - CLOCK_RESERVE_MS - l.time / 20;
        if (most < 0) most = 0;
        if (budget > most) budget = most;
    }
    time_per_move = soft_time_per_move = budget;
    time_mode = mode;
}

void startponderhit() {
    limits.ponder = 0;
    setsearchlimits();
    stop_time = getms() + uint32_t(time_per_move);
    soft_stop_time = getms() + uint32_t(soft_time_per_move);
}
