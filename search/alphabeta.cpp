// The full-width alpha-beta search below the root.
#include <cstdio>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/repetition.h"
#include "config/options.h"
#include "config/report.h"
#include "eval/eval.h"
#include "search/clock.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/plystack.h"
#include "search/search.h"
#include "search/think.h"

// The value a futility cut-off returns for the material estimate: a static
// score, and never above the alpha it failed to reach.
static inline int failedlow(int estimate, int alpha) {
    const int s = boundedscore(estimate);
    return s < alpha ? s : alpha;
}

// Negamax score of the current position searched `depth` plies deep inside
// (alpha, beta), with null-window re-searches, a check extension, futility
// and beta pruning near the leaves and transposition-table cut-offs in
// null-window nodes.  Depth 0 is a quiescence node.  The position is
// unchanged on return; a raised stop_search makes every level return 0.
int search(int alpha, int beta, int depth) {
    // Step 1. The horizon: depth 0 is a quiescence node.
    if (depth == 0) return quiesce(alpha, beta, pessimistic_depth);

    // Step 2. Count the node and ask whether to stop.
    nodes++;
    if (stopcheck()) {
        stop_search = 1;
        return 0;
    }
    PlyRecord& node = ply_stack[ply];
    pv_length[ply] = ply;  // an empty line from here
    node.static_eval = NO_EVAL;

    // Step 3. Draws (with draw_insufficient_material, also a position where
    // neither side has mating material), and the end of the per-ply tables
    // (ply 127 is the deepest node; it never makes a move).
    if (ply > 0) {
        if (fifty_count > 99) return 0;
        if (repetition() != NOT_DRAWN) return 0;
        if (draw_insufficient_material && nomatingmaterial()) return 0;
        if (ply >= MAX_PLY - 1) return beta;
    }

    // Step 4. The check and pin records of this ply, and what the pruning
    // asks of the node.
    checkcondition();
    const bool in_check_here = in_check[side][ply] != 0;
    const bool evasion = ply > 0 && in_check[xside][ply - 1] != 0;  // the last move left check
    const bool null_window = alpha == beta - 1;
    const int balance = material[side] - material[xside];  // for the side to move

    // Step 5. Futility pruning: at depth 1 and 2, a material balance too far
    // below alpha for a margin to reach it.
    if (do_futility_pruning && null_window && !in_check_here && balance < alpha && !evasion) {
        if (depth == 1 && balance + futility_margin <= alpha) return failedlow(balance + futility_margin, alpha);
        if (depth == 2 && balance + ext_futility_margin <= alpha)
            return failedlow(balance + ext_futility_margin, alpha);
    }

    // Step 6. Beta pruning: far ahead in material, the static score holds
    // even after what the opponent threatens.
    if (do_beta_pruning && null_window && !in_check_here && balance > beta && !evasion && depth <= 2) {
        const int s = eval(1);
        node.static_eval = s;
        if (s >= beta) {
            const int t = threatvalue();
            if (s - t >= beta) return s;
        }
    }

    // Step 7. The transposition table: a move for the picker, and in a
    // null-window node a deep enough bound that settles the node (mate
    // scores there count from the node, here from the root).
    const bool table = use_transposition && hash_table != nullptr;
    uint32_t bucket = 0;
    int slot = -1;
    int hash_hit = 0;
    if (table) {
        bucket = hashbucket();
        slot = probehash(bucket);
        if (slot >= 0) {
            hash_hit = 1;
            const HashSlot& e = hash_table[bucket].slot[slot];
            if (e.depth >= depth && null_window) {
                const int score = scorefromtable(e.score, ply);
                switch (e.bound) {
                case UPPER:
                    if (score <= alpha) return score;
                    if (score < beta) beta = score;
                    break;
                case LOWER:
                    if (score >= beta) return score;
                    if (score > alpha) alpha = score;
                    break;
                case EXACT:
                    if (e.move != 0 && validmove(e.move)) {
                        pv[ply][ply] = e.move;
                        const int len = pv_length[ply + 1];
                        if (len != 0) {
                            for (int j = ply + 1; j < len; j++) pv[ply][j] = pv[ply + 1][j];
                            pv_length[ply] = len;
                        }
                    }
                    return score;
                default: reportfault("Bad flag in transposition table\n"); break;
                }
            }
        }
    }

    // Step 8. Check extension: in check, the moves are searched at the
    // node's own depth.
    const int new_depth = in_check_here ? depth : depth - 1;

    // Step 9. The moves, as the picker hands them out.
    node.pick_stage = PICK_GENERATE;
    bool legal = false;
    bool raised = false;
    Move best = 0;
    // The children of a node of depth 1 (not in check) are quiescence
    // nodes, which leave this ply's picker and the learning tables alone,
    // and a null-window node learns nothing before it returns (a raised
    // alpha is a cut-off): there the move after the current one can be
    // asked for before the current one is searched, and its child's cache
    // entry loaded meanwhile.  The picker hands out the same moves.
    // The first move's entry is asked for before the picker works out the
    // second one, which may mean generating the moves.
    const bool lookahead = new_depth == 0 && null_window;
    Move following = 0;
    Move m = nextmove(hash_hit, bucket, slot);
    if (lookahead && m != 0) prefetchchildcache(m);
    for (; m != 0; m = lookahead ? following : nextmove(hash_hit, bucket, slot)) {
        if (lookahead) {
            following = nextmove(hash_hit, bucket, slot);
            if (following != 0) prefetchchildcache(following);
        }
        // Step 9a. Make the move: a move onto a king is never made, an
        // illegal one is refused.
        if (board[move_to(m)].piece == KING) continue;
        if (!makemove(m)) continue;
        enterply(m);
        if (new_depth == 0) {
            prefetchevalcache();
        } else {
            if (table) prefetchbucket();
            // A child of depth 1 or 2 far ahead in material evaluates
            // itself for beta pruning.
            if (new_depth <= 2 && material[side] - material[xside] > -alpha) prefetchevalcache();
        }
        legal = true;

        // Step 9b. Search it: the full window until alpha is raised, then a
        // null window first.
        const int score = searchmade(alpha, beta, new_depth, raised);
        unmakemove();
        if (stop_search) return 0;

        // Step 9c. A cut-off, or a new best move.
        if (score > alpha) {
            if (score >= beta) {
                updatehistory(m, depth);
                if (table) storehash(bucket, scoretotable(score, ply), depth, LOWER, m);
                return score;
            }
            alpha = score;
            best = m;
            updatepv(m);
            updatehistory(m, depth);
            raised = true;
        }
    }

    // Step 10. Mated (nearer the root scores worse) or stalemated.
    if (!legal) return in_check_here ? ply - MATE : 0;

    // Step 11. Remember the result.
    if (table) storehash(bucket, scoretotable(alpha, ply), depth, raised ? EXACT : UPPER, best);
    return alpha;
}
