// How the pieces step on the mailbox: the one description of their moves,
// which the generator, the attack tests, the board's bitboard tables and
// the FEN reader's check test all use.  Off-board cells stop every walk.
#pragma once

// Direction slots of the ray steps (and of the board's ray table).
enum : int {
    RAY_NORTH = 0,      // -16, towards rank 8
    RAY_SOUTH = 1,      // +16, towards rank 1
    RAY_EAST = 2,       // +1, towards the h-file
    RAY_WEST = 3,       // -1, towards the a-file
    RAY_NORTHEAST = 4,  // -15, towards h8
    RAY_NORTHWEST = 5,  // -17, towards a8
    RAY_SOUTHEAST = 6,  // +17, towards h1
    RAY_SOUTHWEST = 7,  // +15, towards a1
};

// Mailbox step of each ray slot; the king steps in the same order.
inline constexpr int RAY_STEPS[8] = {-16, 16, 1, -1, -15, -17, 17, 15};
inline constexpr const int* KING_STEPS = RAY_STEPS;
inline constexpr int KNIGHT_STEPS[8] = {-33, -31, -18, -14, 14, 18, 31, 33};
// The slider directions as ray slots: the bishop's four, then the rook's.
inline constexpr int SLIDER_SLOTS[8] = {RAY_NORTHEAST, RAY_NORTHWEST, RAY_SOUTHEAST, RAY_SOUTHWEST,
                                        RAY_NORTH,     RAY_EAST,      RAY_SOUTH,     RAY_WEST};
struct SliderSteps {
    int of[8];
};
constexpr SliderSteps slidersteps() {
    SliderSteps t{};
    for (int d = 0; d < 8; d++) t.of[d] = RAY_STEPS[SLIDER_SLOTS[d]];
    return t;
}
inline constexpr SliderSteps SLIDER_STEPS = slidersteps();  // the steps of SLIDER_SLOTS
// The two steps of a pawn capture, by colour: towards the h-file first.
inline constexpr int PAWN_CAPTURE_STEPS[2][2] = {{17, 15}, {-15, -17}};
