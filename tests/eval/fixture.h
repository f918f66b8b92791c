// Shared set-up of the evaluation tests: distinct weights that the
// hand-computed cases rely on, saved and restored around every test so that
// tuning option.ini cannot break them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "board/setup.h"
#include "board/tables.h"
#include "config/options.h"
#include "eval/cache.h"
#include "eval/eval.h"
#include "eval/terms.h"
#include "position/fen.h"
#include "position/position.h"
#include "tests/support/options.h"
#include "tests/support/support.h"

namespace evaltest {

// The options as they were before the test, and the tables that depend on
// them (the mobility limits) rebuilt from them.
using Saved = SavedOptions;

inline void save(Saved& s) { s.save(); }

inline void restore(const Saved& s) {
    s.restore();
    inittables();  // mobility limits back to the shipped percentages
}

// Distinct values, so that a wrong term shows as a wrong sum.
inline void setdistinct() {
    pawn = 100, knight = 300, bishop = 320, rook = 500, queen = 900;
    opening_phase = 6, ending_phase = 2;
    castling = 21, castle_impossible = 33;
    doubled_pawn = 7, isolated_pawn = 11, backward_pawn = 13, passed_pawn = 5, weakness_degree = 3;
    double_bishop = 29, tandem = 37, outpost = 41;
    knight_bad_mobility = 30, bishop_bad_mobility = 30;
    superprotection = 2, bad_knight = 53, bad_bishop = 59, pawn_in_center = 17;
    piece_on_strong_square = 43, piece_on_open_file = 47, hanging_pawns = 19;
    pawn_majority = 23, weak_square_of_one_color = 31, queen_vs_bad_king = 61, center_control = 67;
    mop_up = 0, king_on_queen_square = 0;  // their own tests set them
    const int values[8] = {0, pawn, pawn, knight, bishop, rook, queen, KING_VALUE};
    memcpy(piece_value, values, sizeof values);
    tandem_bonus = bishop - knight + tandem;
    use_evaluation_cache = 0;
    inittables();
}

// Sets up the record (material is taken from piece_value, so set the
// weights first), the root phases, and runs one full evaluation so that the
// pawn rows and the other scratch state describe it; the attack maps are
// built after it.
inline int prepare(const char* fen) {
    EXPECT_EQ(setupfen(fen), 1) << fen;
    setphases();
    const int score = eval(0);
    buildattacks();
    return score;
}

// The record with colours and ranks swapped and the other side to move
// (castling and en passant dropped).
inline std::string mirror(const std::string& fen) {
    std::string placement = fen.substr(0, fen.find(' '));
    std::string rest = fen.substr(fen.find(' ') + 1);
    std::string ranks[8];
    int r = 0;
    for (char ch : placement) {
        if (ch == '/') r++;
        else ranks[r] += char(isupper(ch) ? tolower(ch) : islower(ch) ? toupper(ch) : ch);
    }
    std::string out;
    for (int i = 7; i >= 0; i--) out += ranks[i] + (i ? "/" : "");
    return out + (rest[0] == 'w' ? " b - - 0 1" : " w - - 0 1");
}

}  // namespace evaltest

// Base of every evaluation test: engine started once, weights distinct and
// restored after each test.
class EvalTest : public EngineTest {
protected:
    void SetUp() override {
        evaltest::save(saved_);
        evaltest::setdistinct();
    }
    void TearDown() override { evaltest::restore(saved_); }
    evaltest::Saved saved_;
};
