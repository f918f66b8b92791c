// Every tunable number of the engine.  Each variable carries the name of its
// key in option.ini and is written only by readoptions (and the two table
// sizes once more by their allocations).  All start at 0: there are no
// built-in defaults.
#pragma once

#include <cstdint>

// ---- [General] ----
extern uint8_t verbose;                    // print start-up progress and allocation messages
extern uint8_t use_transposition;          // allocate and use the transposition table
extern uint8_t show_only_pv;               // thinking lines without the phase part
extern uint8_t thinking_on_opponent_time;  // ponder
extern int transposition_tables_size;      // millions of bytes; the bucket count after allocation
extern uint8_t use_evaluation_cache;       // allocate and use the evaluation cache
extern int evaluation_cache_size;          // entries; rounded to a power of two at allocation

// ---- [Search] ----
extern int aspiration_window;  // half-width of the window around the last score
extern int pessimistic_depth;  // quiescence depth of the first node below the full-width search
extern uint8_t do_futility_pruning;
extern int futility_margin;      // depth 1
extern int ext_futility_margin;  // depth 2
extern uint8_t do_beta_pruning;
extern uint8_t time_manager;                // 1: budgets from the clock, the moves to go and the increment
extern uint8_t draw_insufficient_material;  // the search scores positions without mating material 0
// Techniques beyond the plain search; 0 (or an absent key) switches each off.
extern int null_move;                // base reduction of the null-move search
extern int late_move_reduction;      // percent of ln(depth) * ln(move number) that late quiet moves lose
extern int reverse_futility_margin;  // per ply of depth (up to 5) that the static score must clear beta by
extern int check_extension_limit;    // check extensions along one line
extern uint8_t see_pruning;          // 1: captures ordered and pruned by their static exchange

// ---- [Evaluation] ----
extern int pawn;
extern int knight;
extern int bishop;
extern int rook;
extern int queen;
extern int opening_phase;
extern int ending_phase;
extern int castling;
extern int castle_impossible;
extern int doubled_pawn;
extern int isolated_pawn;
extern int backward_pawn;
extern int passed_pawn;
extern int weakness_degree;
extern int double_bishop;
extern int blocked_passed_pawn;  // read and kept; no term uses it
extern int tandem;
extern int outpost;
extern int knight_bad_mobility;  // percent
extern int bishop_bad_mobility;  // percent
extern int superprotection;
extern int bad_knight;
extern int bad_bishop;
extern int pawn_in_center;
extern int piece_on_strong_square;
extern int piece_on_open_file;
extern int piece_on_half_open_file;  // read and kept; no term uses it
extern int hanging_pawns;
extern int pawn_majority;
extern int weak_square_of_one_color;
extern int queen_vs_bad_king;
extern int center_control;
extern int mop_up;                // per step of a bare king from the centre and of the kings' distance; 0 off
extern int king_on_queen_square;  // development penalty of a king on its queen's home square; 0 none

// ---- Derived once the [Evaluation] section has been read ----
extern int piece_value[8];  // by piece code: 0, pawn, pawn, knight, bishop, rook, queen, 2000
extern int tandem_bonus;    // bishop - knight + tandem

constexpr int KING_VALUE = 2000;

// Reads "option.ini" from the working directory and sets every variable
// above: first each to its value when absent, then those the file gives.
void readoptions();

// Reads the option file at `path` (readoptions uses "option.ini").
void readoptionsfrom(const char* path);

// Sets every option variable back to its value when absent, and the derived
// values to 0.
void clearoptions();

// The derived values from the weights: piece_value and tandem_bonus.  The
// option reader sets them once the [Evaluation] section has been read, and
// the tuner whenever it changes a weight.
void setpiecevalues();
