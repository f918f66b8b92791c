// Fifty-move and repetition detection.
#pragma once

// 2 fifty-move rule, 1 repetition, 0 neither.
int repetition();
enum RepetitionAnswer { NOT_DRAWN = 0, DRAW_BY_REPETITION = 1, DRAW_BY_FIFTY_MOVES = 2 };  // what repetition returns
