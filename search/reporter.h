// The thinking output: one line per completed iteration, written in the
// console's, xboard's or UCI's format.
#pragma once

#include <cstdint>

#include "position/position.h"

// What the line of a completed iteration tells.
struct IterationReport {
    int depth;
    int score;         // from the side to move's view
    uint32_t elapsed;  // milliseconds since the search started
    uint64_t nodes;
    int phase_own;  // the root's game phases of the side to move and of the other side
    int phase_other;
    const Move* line;  // the root line, line_length moves
    int line_length;
};

// The line of each output style (an OutputStyle of think.h), then a flush.
void consoleline(const IterationReport& r);
void xboardline(const IterationReport& r);
void uciline(const IterationReport& r);

// What precedes the first line of a search (the console's header), and
// the line of a completed iteration; nothing for OUTPUT_SILENT.
void reportstart(int output_style);
void reportiteration(int output_style, const IterationReport& r);
