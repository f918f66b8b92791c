// Fifty-move and repetition detection over the keys of the undo records.
#include "board/repetition.h"

#include "board/makemove.h"
#include "position/position.h"

// 2 when the fifty-move rule applies, 1 when the position counts as
// repeated, 0 otherwise.  Near the root (ply <= 3) it takes two earlier
// occurrences; deeper, one since the last capture or pawn move suffices.
int repetition() {
    if (fifty_count >= 100) return 2;
    const int n = history_len;
    if (ply > 3) {
        // Only positions with the same side to move, back to the last
        // irreversible move.
        for (int i = n - 2; i >= n - fifty_count && i >= 0; i -= 2)
            if (undo_stack[i].key == hash_key) return 1;
        return 0;
    }
    int seen = 0;
    for (int i = n - 2; i >= 0; i -= 2)
        if (undo_stack[i].key == hash_key) seen += 1;
    return seen >= 2;
}
