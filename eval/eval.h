// The static evaluation and its scratch state.
#pragma once

#include <cstdint>

#include "position/position.h"

struct ThreatRecord {
    int value;  // -1 not computed (cache hit), 0 nothing threatened
    uint8_t square;
};

// ---- Scratch state, overwritten by every evaluation ----
extern int8_t phase[2];             // game phase of each colour, 0..7; set before a search
extern uint16_t attack_map[2][64];  // bit i: slot i of that colour attacks the square
extern int bishop_colours[2];       // bit 1 light-squared bishop, bit 2 dark-squared bishop
extern int pawns_on_colour[2][2];   // [colour][0 dark, 1 light]
extern ThreatRecord threat[2];      // most valuable attacked piece of each colour
extern int8_t rear_pawn_row[2][8];  // row of the rearmost pawn per file
extern int8_t king_shelter[2][8];   // shelter cost of a castled king on each file
extern int majority_count[2];
extern int center_sum[2];

// 1 light, 0 dark, by square_index.
// clang-format off
inline constexpr uint8_t square_colour[64] = {
    1, 0, 1, 0, 1, 0, 1, 0,  // 8
    0, 1, 0, 1, 0, 1, 0, 1,  // 7
    1, 0, 1, 0, 1, 0, 1, 0,  // 6
    0, 1, 0, 1, 0, 1, 0, 1,  // 5
    1, 0, 1, 0, 1, 0, 1, 0,  // 4
    0, 1, 0, 1, 0, 1, 0, 1,  // 3
    1, 0, 1, 0, 1, 0, 1, 0,  // 2
    0, 1, 0, 1, 0, 1, 0, 1,  // 1
//  a  b  c  d  e  f  g  h
};
// clang-format on

// The largest static score: every evaluation and every material estimate
// the search returns stays strictly inside the range of mate scores
// (within MAX_PLY of MATE), however much material a set-up gave one side;
// seven queens alone are worth more than MATE.
constexpr int STATIC_SCORE_LIMIT = MATE - MAX_PLY - 1;
inline int boundedscore(int s) {
    return s > STATIC_SCORE_LIMIT ? STATIC_SCORE_LIMIT : s < -STATIC_SCORE_LIMIT ? -STATIC_SCORE_LIMIT : s;
}

// Score of the position for the side to move, within STATIC_SCORE_LIMIT.  use_cache != 0 lets the
// evaluation cache be probed and filled.
int eval(int use_cache);

// Phase 0..7 of `colour`, from the other colour's pieces.
int gamephase(int colour);

// Sets `phase` of both colours from the position, as every search and
// every evaluation of a fresh position needs it.
void setphases();

// Rebuilds attack_map, bishop_colours and pawns_on_colour.
void buildattacks();

// Number of pieces of `colour` attacking `square` (after buildattacks).
int attackers(int square, int colour);

// What the side to move stands to lose to the opponent's threats.
int threatvalue();

// ---- Terms (each adds to its colour's score) ----
int evalpawns(int colour);
int evalknight(int square, int colour);
int evalbishop(int square, int colour);
int evalrook(int square, int colour);
int evalqueen(int square, int colour, int flag);
int kingsafety(int square, int colour);
