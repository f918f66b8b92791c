// The time manager: the budget of a move on a clock.
#include "search/timeman.h"

int soft_time_per_move = 0;
uint32_t soft_stop_time = 0;

namespace {

// What a move may never use: 50 ms and a twentieth of the clock (the pipes,
// the GUI, and a search that ends a little after its limit).
constexpr int64_t RESERVE_MS = 50;

// Moves left in a game without a move count, as far as the budget cares.
constexpr int GAME_MOVES = 30;

}  // namespace

MoveBudget clockbudget(int64_t clock_ms, int64_t increment_ms, int moves_to_go) {
    int64_t usable = clock_ms - RESERVE_MS - clock_ms / 20;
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
    const int64_t cap = 2147483647;
    MoveBudget b;
    b.soft = int((target / 2) > cap ? cap : target / 2);
    b.hard = int(hard > cap ? cap : hard);
    return b;
}
