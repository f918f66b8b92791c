// The full-width alpha-beta search below the root.
#include <cmath>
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

namespace {

// Scores this far from a mate are mates; pruning leaves such windows alone.
constexpr int MATE_BOUND = MATE - MAX_PLY;
// Reverse futility works up to this depth.
constexpr int REVERSE_FUTILITY_DEPTH = 5;
// Moves searched at full depth before the reductions begin.
constexpr int LMR_FULL_MOVES = 3;

// A knight, bishop, rook or queen of colour c.
inline bool hasnonpawns(int c) {
    return piece_count[c][KNIGHT] + piece_count[c][BISHOP] + piece_count[c][ROOK] + piece_count[c][QUEEN] != 0;
}

// Reductions by depth and move number, ln(depth) * ln(number) scaled by
// late_move_reduction percent (preparereductions makes them).
int lmr_reduction[64][64];
int lmr_scale;

inline int lmrtable(int depth, int number) { return lmr_reduction[depth < 63 ? depth : 63][number < 63 ? number : 63]; }

}  // namespace

void preparereductions() {
    if (lmr_scale == late_move_reduction) return;
    lmr_scale = late_move_reduction;
    for (int d = 0; d < 64; d++)
        for (int n = 0; n < 64; n++)
            lmr_reduction[d][n] = d && n ? int(std::log(double(d)) * std::log(double(n)) * lmr_scale / 100.0) : 0;
}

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

    // Step 8. Reverse futility (reverse_futility_margin) and the null move
    // (null_move), each off at 0.
    if ((reverse_futility_margin | null_move) && null_window && !in_check_here && beta > -MATE_BOUND &&
        beta < MATE_BOUND) {
        // Step 8a. Reverse futility: near the leaves, a static score above
        // beta by a margin per ply stands.
        if (reverse_futility_margin && !evasion && depth <= REVERSE_FUTILITY_DEPTH) {
            if (node.static_eval == NO_EVAL) node.static_eval = eval(1);
            if (node.static_eval - reverse_futility_margin * depth >= beta) return node.static_eval;
        }
        // Step 8b. Null move: when passing still keeps the score at beta in
        // a shallower search, so would a move.  Never twice in a row, and
        // only with a piece besides pawns (zugzwang).
        if (null_move && depth >= 2 && !node.null_move && hasnonpawns(side)) {
            if (node.static_eval == NO_EVAL) node.static_eval = eval(1);
            if (node.static_eval >= beta) {
                const int r = 1 + null_move + depth / 6;
                // The pass's child lists its moves above this ply's (none
                // yet).
                move_end[ply] = move_end[ply - 1];
                makenullmove();
                PlyRecord& child = ply_stack[ply];
                child.move = 0;
                child.null_move = true;
                child.reduction = r - 1;
                child.extensions = node.extensions;
                int score = -search(-beta, -beta + 1, depth > r ? depth - r : 0);
                unmakenullmove();
                if (stop_search) return 0;
                if (score >= beta) {
                    if (score >= MATE_BOUND) score = beta;  // no mate is proven by a pass
                    if (table) storehash(bucket, scoretotable(score, ply), depth, LOWER, 0);
                    return score;
                }
            }
        }
    }

    // Step 9. Check extension: in check, the moves are searched at the
    // node's own depth; with check_extension_limit, only that many times
    // along a line (the record counts them).
    bool extend = in_check_here;
    if (check_extension_limit) {
        const int before = ply > 0 ? ply_stack[ply - 1].extensions : 0;
        extend = extend && before < check_extension_limit;
        node.extensions = before + (extend ? 1 : 0);
    }
    const int new_depth = extend ? depth : depth - 1;
    // Late-move reductions (late_move_reduction) of quiet moves handed out
    // by history.
    const bool reducing = late_move_reduction && !in_check_here && new_depth >= 2;
    int searched = 0;

    // Step 10. The moves, as the picker hands them out.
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
        // Step 10a. Make the move: a move onto a king is never made, an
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

        // Step 10b. Late-move reduction: a late quiet move that gives no
        // check is searched shallower first (less in wider windows and for
        // the countermove and killers), and again at full depth when it
        // beats alpha.
        int r = 0;
        if (reducing && ++searched > LMR_FULL_MOVES && !(move_flags(m) & (FLAG_CAPTURE | FLAG_PROMOTION)) &&
            !kingattacked(side)) {
            r = lmrtable(new_depth, searched);
            if (!null_window) r--;
            if (node.pick_stage != PICK_BY_HISTORY) r--;  // countermove and killers
            if (r > new_depth - 1) r = new_depth - 1;
        }

        // Step 10c. Search it: the full window until alpha is raised, then a
        // null window first.
        int score;
        if (r > 0) {
            ply_stack[ply].reduction = r;
            score = -search(-alpha - 1, -alpha, new_depth - r);
            if (!stop_search && score > alpha) {
                ply_stack[ply].reduction = 0;
                score = searchmade(alpha, beta, new_depth, true);
            }
        } else {
            score = searchmade(alpha, beta, new_depth, raised);
        }
        unmakemove();
        if (stop_search) return 0;

        // Step 10d. A cut-off, or a new best move.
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

    // Step 11. Mated (nearer the root scores worse) or stalemated.
    if (!legal) return in_check_here ? ply - MATE : 0;

    // Step 12. Remember the result.
    if (table) storehash(bucket, scoretotable(alpha, ply), depth, raised ? EXACT : UPPER, best);
    return alpha;
}
