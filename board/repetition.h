// Fifty-move and repetition detection.
#pragma once

// 2 fifty-move rule, 1 repetition, 0 neither.
int repetition();
