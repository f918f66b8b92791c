// The root of the search: its own move list, ordered once by quiescence
// scores and then by the subtree sizes of the previous iteration.
#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/rootmoves.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"

RootMove root_moves[MAX_MOVES_PER_PLY];
int root_count = 0;
Move root_only[MAX_MOVES_PER_PLY];
int root_only_count = 0;

// Fills root_moves with the legal moves of the position at ply 0 (those
// of root_only when it lists any), each scored by a quiescence search of
// the position after it, best first (equal scores keep generation order).
// The position is unchanged.
void buildrootlist() {
    // Check records of ply 0 and the legal moves.
    MoveList legal;
    rootmoves(legal, ROOT_LEGAL);
    root_count = 0;
    // Each with its quiescence score.  Once a stop has been raised the
    // remaining moves are kept with score 0.
    for (int i = 0; i < legal.count; i++) {
        const Move m = legal.move[i];
        makemove(m);
        enterply(m);
        const int score = stop_search ? 0 : -quiesce(-MATE, MATE, 0);
        root_moves[root_count++] = RootMove{m, score, 0};
        unmakemove();
    }
    // Stable sort, highest score first.
    sortbykey(root_moves, root_count, &RootMove::score);
    // Only the moves asked for, in the same order.
    if (root_only_count > 0) {
        int kept = 0;
        for (int i = 0; i < root_count; i++)
            for (int j = 0; j < root_only_count; j++)
                if (root_moves[i].move == root_only[j]) {
                    root_moves[kept++] = root_moves[i];
                    break;
                }
        root_count = kept;
    }
}

// Negamax score of the root searched `depth` plies deep inside (alpha,
// beta); sets the root line pv[0] and the subtree size of every root move
// it searched.  A cut-off (score >= beta) returns at once.
int rootsearch(int alpha, int beta, int depth) {
    // Count the node and ask whether to stop.
    uint64_t mark = nodes;  // the node count when the last root move finished
    nodes++;
    if (stopcheck()) {
        stop_search = 1;
        return 0;
    }
    pv_length[0] = 0;
    // In check at the root, every move is searched one ply deeper.
    const int new_depth = in_check[side][0] ? depth : depth - 1;
    ply_stack[0].extensions = in_check[side][0] ? 1 : 0;
    // Every root move in list order.
    bool searched = false;
    bool raised = false;
    for (int i = 0; i < root_count; i++) {
        const Move m = root_moves[i].move;
        if (board[move_to(m)].piece == KING) continue;
        if (!makemove(m)) continue;
        enterply(m);
        if (new_depth == 0) prefetchevalcache();
        else prefetchbucket();
        searched = true;
        const int score = searchmade(alpha, beta, new_depth, raised);
        unmakemove();
        root_moves[i].nodes = uint32_t(nodes - mark);
        mark = nodes;
        if (stop_search) return 0;
        if (score > alpha) {
            if (score >= beta) {
                updatehistory(m, depth);
                return score;
            }
            updatepv(m);
            updatehistory(m, depth);
            alpha = score;
            raised = true;
        }
    }
    // The best score, or mate / stalemate without moves.
    if (searched) return alpha;
    return in_check[side][0] ? -MATE : 0;
}

// Reorders the root moves by the nodes their subtrees needed, largest
// first; equal counts keep their order.
void sortrootlist() { sortbykey(root_moves, root_count, &RootMove::nodes); }
