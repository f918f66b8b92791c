// Iterative deepening with aspiration windows, the thinking lines, and the
// new-game reset of the search.
#include "search/think.h"

#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/setup.h"
#include "config/options.h"
#include "eval/cache.h"
#include "eval/eval.h"
#include "search/clock.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/reporter.h"
#include "search/search.h"
#include "search/timeman.h"

int max_depth = 128;
int iteration_depth = 0;
uint8_t follow_pv = 0;
Move pv[MAX_PLY][MAX_PLY];
int pv_length[MAX_PLY];
Move prev_pv[MAX_PLY];
int mate_goal = 0;

// Searches the current position one ply deeper per iteration, from depth 1
// (or from one below where an interrupted search of the same position
// stopped, when resume is 1) up to max_depth, until the stop test ends it.
// Returns the first move of the last completed iteration's line, or 0.
// output_style is an OutputStyle.
Move think(int output_style, int resume) {
    // The clock and the counters.
    start_time = getms();
    stop_time = start_time + uint32_t(time_per_move);
    soft_stop_time = start_time + uint32_t(soft_time_per_move);
    ply = 0;
    nodes = 0;
    stop_search = 0;
    // A resumed search keeps every table; a fresh one clears the
    // learning tables and ages the transposition table.
    int first_depth = 1;
    if (resume == 1) {
        first_depth = iteration_depth - 1;
        if (first_depth < 1) first_depth = 1;
    } else {
        iteration_depth = 1;
        std::memset(prev_pv, 0, sizeof prev_pv);
        clearkillers();
        std::memset(pv, 0, sizeof pv);
        std::memset(history, 0, sizeof history);
        std::memset(countermove, 0, sizeof countermove);
        if (use_transposition && hash_table != nullptr) agehash();
    }
    // The root's game phases, fixed for the whole search; the reduction
    // table for the options of this search.
    setphases();
    preparereductions();
    // The root list; its scoring nodes are not reported.
    buildrootlist();
    nodes = 0;
    // The console's header line.
    reportstart(output_style);
    // Deepen.  Depths beyond the per-ply tables add nothing, so
    // the last iteration is at most MAX_PLY.
    const int last_depth = max_depth < MAX_PLY ? max_depth : MAX_PLY;
    int alpha = -MATE, beta = MATE;
    Move result = 0;
    for (int d = first_depth; d <= last_depth && !stop_search; d++) {
        follow_pv = 1;
        iteration_depth = d;
        int score = rootsearch(alpha, beta, d);
        if (stop_search) break;
        if (alpha < score && score < beta) {
            // Inside the window: the next one is centred on this score.  A
            // window of no width (or less) would be empty: the full one then.
            if (aspiration_window > 0) {
                alpha = score - aspiration_window;
                beta = score + aspiration_window;
            }
        } else {
            // On or outside a bound: the same depth again, full window.
            follow_pv = 1;
            score = rootsearch(-MATE, MATE, d);
            if (stop_search) break;
            alpha = -MATE;
            beta = MATE;
        }
        result = pv[0][0];
        // Remember this iteration's line for the next one's move ordering.
        std::memset(prev_pv, 0, sizeof prev_pv);
        sortrootlist();
        for (int i = 0; i < pv_length[0]; i++) prev_pv[i] = pv[0][i];
        if (output_style != OUTPUT_SILENT) {
            const IterationReport r{d,       score,       getms() - start_time, nodes, phase[side], phase[xside],
                                    prev_pv, pv_length[0]};
            reportiteration(output_style, r);
        }
        // A mate in k moves scores MATE - (2k - 1).
        if (mate_goal > 0 && score >= MATE - (2 * mate_goal - 1)) break;
        // The time manager's soft limit: no new iteration past it.
        if (time_manager && soft_time_per_move > 0 && soft_time_per_move < time_per_move &&
            int32_t(getms() - soft_stop_time) >= 0)
            break;
    }
    // The first move of the last completed iteration's line.
    return result;
}

// Reset for a new line of play: empties the move stack and the game
// history, restores the depth limit and forgets the remembered line, but
// keeps the transposition table and the evaluation cache.
void resetline() {
    max_depth = 128;
    resetstacks();
    std::memset(prev_pv, 0, sizeof prev_pv);
}

// New-game reset: a new line, and the transposition table and the
// evaluation cache cleared.  The learning tables wait for the next think.
void resetsearch() {
    resetline();
    if (use_transposition && hash_table != nullptr) clearhash();
    if (use_evaluation_cache && eval_cache != nullptr) clearcache();
}
