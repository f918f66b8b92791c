// The staged move picker and the three learning tables that feed it
// (history, countermove, killers).
#include "search/ordering.h"

#include <cstdio>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/see.h"
#include "board/tables.h"
#include "config/options.h"
#include "config/report.h"
#include "search/hash.h"
#include "search/think.h"

int history[64][64];
Move countermove[64][64][COUNTERMOVE_KINDS];

// History values stop growing here, so that a very long search can never
// overflow one into a negative number (which the last stage would skip).
constexpr int HISTORY_CEILING = 1 << 30;

// Index of `m` among the entries of the node not handed out yet (from
// pick_next to the list end), or -1.
static inline int findmove(Move m, int next, int end) {
    for (int j = next; j < end; j++)
        if (move_stack[j].move == m) return j;
    return -1;
}

// Hands out the entry at j: the entry at pick_next takes its place and
// pick_next moves past it.
static inline Move takemove(int j) {
    int& next = ply_stack[ply].pick_next;
    const Move m = move_stack[j].move;
    move_stack[j] = move_stack[next];
    next++;
    return m;
}

// The countermove recorded for the move that led to the current node, 0
// when there is none (no move made since the last reset).
static inline Move countermovehere() {
    if (history_len == 0) return 0;
    return countermoveof(undo_stack[history_len - 1].move);
}

void seeorder(int start, int end) {
    for (int j = start; j < end; j++) {
        MoveEntry& e = move_stack[j];
        if (e.score >= 0 || !(move_flags(e.move) & FLAG_CAPTURE)) continue;
        const int gain = see(e.move);
        if (gain >= 0) e.score = gain;
    }
}

// Next move of the node at ply, or 0 when the node has none left.  The
// stages: remembered principal variation, hash move, good captures,
// countermove, two killers, then everything else by history value.
// hash_hit, bucket and slot locate the node's transposition-table slot.
Move nextmove(int hash_hit, uint32_t bucket, int slot) {
    PlyRecord& node = ply_stack[ply];
    int end = move_end[ply];
    switch (node.pick_stage) {
    case PICK_GENERATE: {
        // Generate the node's moves once.
        genmoves();
        const int start = move_end[ply - 1];
        end = move_end[ply];
        if (start == end) return 0;
        node.pick_stage = PICK_HASH_AFTER_PV;
        node.pick_next = start;
        // With see_pruning, a capture by a piece worth more than its victim
        // joins the captures stage when its exchange does not lose.
        if (see_pruning) seeorder(start, end);
        node.pv_move_tried = 0;
        // The move of the last iteration's line at this ply comes first.
        if (follow_pv && prev_pv[ply] != 0) {
            const int j = findmove(prev_pv[ply], start, end);
            if (j >= 0) {
                node.pv_move_tried = prev_pv[ply];
                return takemove(j);
            }
            follow_pv = 0;  // off the remembered line for this iteration
        }
    }
        [[fallthrough]];
    case PICK_HASH:
    case PICK_HASH_AFTER_PV: {
        // The hash move, unless the PV stage gave it already.
        // A hash move that is not in the list is never handed out.
        node.pick_stage = PICK_CAPTURES;
        if (hash_hit && use_transposition && hash_table != nullptr) {
            const Move hm = hash_table[bucket].slot[slot].move;
            if (hm != 0 && hm != node.pv_move_tried) {
                const int j = findmove(hm, node.pick_next, end);
                if (j >= 0) return takemove(j);
            }
        }
    }
        [[fallthrough]];
    case PICK_CAPTURES: {
        // The best remaining capture with a score above -1, the
        // earliest among equals.  Losing captures wait for the history stages.
        int best = -1, best_score = -1;
        for (int j = node.pick_next; j < end; j++)
            if (move_stack[j].score > best_score) {
                best_score = move_stack[j].score;
                best = j;
            }
        if (best >= 0) return takemove(best);
        if (node.pick_next >= end) return 0;
        node.pick_stage = PICK_COUNTERMOVE;
    }
        [[fallthrough]];
    case PICK_COUNTERMOVE: {
        // The countermove of the opponent's last move.
        const Move m = countermovehere();
        if (m != 0) {
            const int j = findmove(m, node.pick_next, end);
            if (j >= 0) {
                node.pick_stage = PICK_KILLER1;
                return takemove(j);
            }
        }
    }
        [[fallthrough]];
    case PICK_KILLER1: {
        // Killer 1 of this ply, when it is a move of this node.
        const Move m = node.killers.killer1;
        if (m != 0) {
            const int j = findmove(m, node.pick_next, end);
            if (j >= 0) {
                node.pick_stage = PICK_KILLER2;
                return takemove(j);
            }
        }
    }
        [[fallthrough]];
    case PICK_KILLER2: {
        // Killer 2.
        node.pick_stage = PICK_SCORE_HISTORY;
        const Move m = node.killers.killer2;
        if (m != 0) {
            const int j = findmove(m, node.pick_next, end);
            if (j >= 0) return takemove(j);
        }
    }
        [[fallthrough]];
    case PICK_SCORE_HISTORY:
        // Every remaining move gets its history value.
        for (int j = node.pick_next; j < end; j++) {
            const Move m = move_stack[j].move;
            move_stack[j].history_score = historyof(m);
        }
        node.pick_stage = PICK_BY_HISTORY;
        [[fallthrough]];
    case PICK_BY_HISTORY: {
        // The highest history value, the earliest among equals.
        int best = -1, best_score = -1;
        for (int j = node.pick_next; j < end; j++)
            if (move_stack[j].history_score > best_score) {
                best_score = move_stack[j].history_score;
                best = j;
            }
        if (best < 0) return 0;
        return takemove(best);
    }
    default: reportfault("Unexpected tree status.\n"); return 0;
    }
}

// Learns from a quiet move that raised alpha or cut off at a node of
// `depth` (before its check extension): history, countermove, killers.
void updatehistory(Move move, int depth) {
    // Captures and promotions are ordered by their own scores.
    if (move_flags(move) & (FLAG_CAPTURE | FLAG_PROMOTION)) return;
    // History grows with the square of the depth.
    int& h = historyof(move);
    if (h < HISTORY_CEILING) h += depth * depth;
    // The answer to the move that led here.
    if (history_len > 0) {
        countermoveof(undo_stack[history_len - 1].move) = move;
    }
    // Killers; killer 2 overtakes killer 1 when it has been
    // confirmed more often (the counts stay with their slots).
    KillerSlot& k = ply_stack[ply].killers;
    if (move == k.killer1) {
        k.count1++;
    } else if (move == k.killer2) {
        k.count2++;
        if (k.count2 > k.count1) {
            k.killer2 = k.killer1;
            k.killer1 = move;
        }
    } else {
        k.killer2 = move;
        k.count2 = 1;
    }
}
