// The time manager's budget of a move on a clock.
#include <gtest/gtest.h>

#include "search/timeman.h"

namespace {

TEST(TimeManager, BudgetFromTheClockTheMovesToGoAndTheIncrement) {
    struct {
        long long clock, increment;
        int moves_to_go;
        int soft, hard;
    } cases[] = {
        // level 40 1 0 at the start: 60 s less 50 ms and a twentieth, over 41.
        {60000, 0, 40, 694, 4167},
        // The last move of the control keeps half of what is usable.
        {9000, 0, 1, 2125, 8500},
        // level 0 0 1 with 5 s left: a thirtieth, and three quarters of the
        // increment.
        {5000, 1000, 0, 453, 2718},
        // One second left and a second's increment: a target of 780 ms, and
        // the hard limit no further than the usable 900.
        {1000, 1000, 0, 390, 900},
        // "time 1": nothing usable, the move comes at once.
        {10, 1000, 0, 0, 0},
        {0, 0, 0, 0, 0},
        {-5, 0, 40, 0, 0},
    };
    for (const auto& c : cases) {
        const MoveBudget b = movebudget(c.clock, c.increment, c.moves_to_go);
        EXPECT_EQ(b.soft, c.soft) << c.clock << " " << c.increment << " " << c.moves_to_go;
        EXPECT_EQ(b.hard, c.hard) << c.clock << " " << c.increment << " " << c.moves_to_go;
    }
    // A day's clock still fits.
    EXPECT_GT(movebudget(30LL * 24 * 3600 * 1000, 0, 0).hard, 0);
}

}  // namespace
