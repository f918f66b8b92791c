// Quiescence search: captures only, with the evaluation as stand-pat bound.
#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/repetition.h"
#include "config/options.h"
#include "eval/eval.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"

// Sorts the captures of the current ply by their generation score, highest
// first; equal scores keep generation order.
static void sortcaptures(int start, int end) { sortbykey(move_stack + start, end - start, &MoveEntry::score); }

// Negamax score of the current position from its captures alone.  qdepth
// counts down per ply; while it is positive the stand-pat cut-off allows
// for half a pawn and the side's own threatened piece.  The position is
// unchanged on return; a raised stop_search makes every level return 0.
int quiesce(int alpha, int beta, int qdepth) {
    // Step 1. Count the node and ask whether to stop.
    nodes++;
    if (stopcheck()) {
        stop_search = 1;
        return 0;
    }
    // Step 2. An empty line from here; no mating material is a draw (with
    // draw_insufficient_material); the per-ply tables end at ply 127.
    pv_length[ply] = ply;
    if (draw_insufficient_material && nomatingmaterial()) return 0;
    if (ply >= MAX_PLY - 1) return eval(1);
    // Step 3. The stand-pat score.  (The check and pin records serve only
    // makemove's legality test, so they wait until a capture is to be
    // made: most nodes end at the stand-pat.)
    const int stand = eval(1);
    const int half_pawn = pawn >> 1;
    // Step 4. Stand-pat cut-off, cautious while qdepth is positive.
    const int test = qdepth > 0 ? stand - half_pawn - threat[side].value : stand;
    if (test >= beta) return stand;
    // The stand-pat score is a floor of this node's result: at or above beta
    // the node fails high whatever its captures give.  Searching them anyway
    // would raise alpha to stand >= beta and hand every child an empty,
    // inverted window, which multiplies the quiescence tree for nothing.
    if (stand >= beta) return stand;
    // Step 5. The stand-pat raises alpha, or (delta pruning) no capture
    // can reach alpha.
    if (stand > alpha) {
        // The stand-pat raises alpha.
        alpha = stand;
    } else {
        // Can any capture reach alpha at all?
        const int x = threat[xside].value;
        if (x != -1) {
            if (stand + half_pawn + x < alpha) return stand;
        } else {
            // The evaluation came from the cache: look for the first
            // attacked piece of the opponent in slot order.
            const int d = stand + half_pawn;
            if (d < alpha) {
                int victim = -1;
                for (int i = 1; i < 16; i++) {
                    const PieceSlot& p = piece_list[xside][i];
                    if (p.present && attacked(p.square, side)) {
                        victim = p.square;
                        break;
                    }
                }
                if (victim < 0) return stand;
                if (d + piece_value[board[victim].piece] < alpha) return stand;
            }
        }
    }
    // Step 6. The captures, best capture score first.
    gencaptures();
    const int start = move_end[ply - 1];
    const int end = move_end[ply];
    // The cache entries of the first captures' positions are asked for
    // while the check records are taken and the list is sorted; the later
    // ones one capture ahead.
    constexpr int EARLY = 4;
    for (int i = start; i < end && i < start + EARLY; i++) prefetchchildcache(move_stack[i].move);
    // Check and pin records for makemove's legality test.
    checkcondition();
    // With see_pruning the captures that lose their exchange are left out:
    // they keep their negative scores and sort last.
    if (see_pruning) seeorder(start, end);
    sortcaptures(start, end);
    // Step 7. Search each capture.
    for (int i = start; i < end; i++) {
        const Move m = move_stack[i].move;
        if (see_pruning && move_stack[i].score < 0) break;
        if (i + 1 < end) prefetchchildcache(move_stack[i + 1].move);
        if (board[move_to(m)].piece == KING) continue;
        if (!makemove(m)) continue;
        prefetchevalcache();
        const int score = -quiesce(-beta, -alpha, qdepth - 1);
        unmakemove();
        if (stop_search) return 0;
        if (score > alpha) {
            if (score >= beta) return score;
            alpha = score;
            updatepv(m);
        }
    }
    // Step 8. No capture reached beta: the best score found.
    return alpha;
}
