// The three formats of the thinking line.
#include "search/reporter.h"

#include <cstdio>

#include "config/options.h"
#include "position/notation.h"
#include "search/hash.h"
#include "search/think.h"

// The moves of the line and the end of it, then the flush that lets a
// graphical interface see the line at once.
static void linemoves(const IterationReport& r) {
    for (int i = 0; i < r.line_length; i++) printf(" %s", movetext(r.line[i]));
    printf("\n");
    fflush(stdout);
}

// The phases, unless only the line is wanted.
static void linephases(const IterationReport& r) {
    if (!show_only_pv) printf(" Phs:%d Phx:%d", r.phase_own, r.phase_other);
}

// Depth, score, time in tenths of a second and nodes in columns.
void consoleline(const IterationReport& r) {
    printf("%3d  %5d  %8d  %9llu", r.depth, r.score, int(r.elapsed / 100u), (unsigned long long)r.nodes);
    linephases(r);
    linemoves(r);
}

// Depth, score, time in hundredths of a second and nodes.
void xboardline(const IterationReport& r) {
    printf("%d %d %d %llu", r.depth, r.score, int(r.elapsed / 10u), (unsigned long long)r.nodes);
    linephases(r);
    linemoves(r);
}

// An "info" line, with the score in centipawns (scaled by the pawn weight)
// or as moves to mate.
void uciline(const IterationReport& r) {
    printf("info depth %d score ", r.depth);
    if (r.score >= MATE_SCORE) printf("mate %d", (MATE - r.score + 1) / 2);
    else if (r.score <= -MATE_SCORE) printf("mate %d", -((MATE + r.score) / 2));
    else printf("cp %d", pawn > 0 ? r.score * 100 / pawn : r.score);
    const unsigned long long nps = (unsigned long long)r.nodes * 1000u / (r.elapsed > 0 ? r.elapsed : 1u);
    printf(" nodes %llu nps %llu time %u pv", (unsigned long long)r.nodes, nps, unsigned(r.elapsed));
    linemoves(r);
}

void reportstart(int output_style) {
    if (output_style == OUTPUT_CONSOLE) printf("ply  score      time      nodes pv\n");
}

void reportiteration(int output_style, const IterationReport& r) {
    switch (output_style) {
    case OUTPUT_CONSOLE: consoleline(r); break;
    case OUTPUT_XBOARD: xboardline(r); break;
    case OUTPUT_UCI: uciline(r); break;
    default: break;
    }
}
