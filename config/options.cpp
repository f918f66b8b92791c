// The option variables and the table that binds each one to its key.

#include "config/options.h"

#include "config/keys.h"

uint8_t verbose;
uint8_t use_transposition;
uint8_t show_only_pv;
uint8_t thinking_on_opponent_time;
int transposition_tables_size;
uint8_t use_evaluation_cache;
int evaluation_cache_size;

int aspiration_window;
int pessimistic_depth;
uint8_t do_futility_pruning;
int futility_margin;
int ext_futility_margin;
uint8_t do_beta_pruning;
uint8_t time_manager;

int pawn;
int knight;
int bishop;
int rook;
int queen;
int opening_phase;
int ending_phase;
int castling;
int castle_impossible;
int doubled_pawn;
int isolated_pawn;
int backward_pawn;
int passed_pawn;
int weakness_degree;
int double_bishop;
int blocked_passed_pawn;
int tandem;
int outpost;
int knight_bad_mobility;
int bishop_bad_mobility;
int superprotection;
int bad_knight;
int bad_bishop;
int pawn_in_center;
int piece_on_strong_square;
int piece_on_open_file;
int piece_on_half_open_file;
int hanging_pawns;
int pawn_majority;
int weak_square_of_one_color;
int queen_vs_bad_king;
int center_control;
int mop_up;

int piece_value[8];
int tandem_bonus;

// Adding a key is one line here (and its variable above).
const OptionKey option_keys[] = {
    {"verbose", SECTION_GENERAL, OPTION_FLAG, &verbose},
    {"use_transposition", SECTION_GENERAL, OPTION_FLAG, &use_transposition},
    {"show_only_pv", SECTION_GENERAL, OPTION_FLAG, &show_only_pv},
    {"thinking_on_opponent_time", SECTION_GENERAL, OPTION_FLAG, &thinking_on_opponent_time},
    {"transposition_tables_size", SECTION_GENERAL, OPTION_INT, &transposition_tables_size},
    {"use_evaluation_cache", SECTION_GENERAL, OPTION_FLAG, &use_evaluation_cache},
    {"evaluation_cache_size", SECTION_GENERAL, OPTION_INT, &evaluation_cache_size},

    {"aspiration_window", SECTION_SEARCH, OPTION_INT, &aspiration_window},
    {"pessimistic_depth", SECTION_SEARCH, OPTION_INT, &pessimistic_depth},
    {"do_futility_pruning", SECTION_SEARCH, OPTION_FLAG, &do_futility_pruning},
    {"futility_margin", SECTION_SEARCH, OPTION_INT, &futility_margin},
    {"ext_futility_margin", SECTION_SEARCH, OPTION_INT, &ext_futility_margin},
    {"do_beta_pruning", SECTION_SEARCH, OPTION_FLAG, &do_beta_pruning},
    {"time_manager", SECTION_SEARCH, OPTION_FLAG, &time_manager},

    {"pawn", SECTION_EVALUATION, OPTION_INT, &pawn},
    {"knight", SECTION_EVALUATION, OPTION_INT, &knight},
    {"bishop", SECTION_EVALUATION, OPTION_INT, &bishop},
    {"rook", SECTION_EVALUATION, OPTION_INT, &rook},
    {"queen", SECTION_EVALUATION, OPTION_INT, &queen},
    {"opening_phase", SECTION_EVALUATION, OPTION_INT, &opening_phase},
    {"ending_phase", SECTION_EVALUATION, OPTION_INT, &ending_phase},
    {"castling", SECTION_EVALUATION, OPTION_INT, &castling},
    {"castle_impossible", SECTION_EVALUATION, OPTION_INT, &castle_impossible},
    {"doubled_pawn", SECTION_EVALUATION, OPTION_INT, &doubled_pawn},
    {"isolated_pawn", SECTION_EVALUATION, OPTION_INT, &isolated_pawn},
    {"backward_pawn", SECTION_EVALUATION, OPTION_INT, &backward_pawn},
    {"passed_pawn", SECTION_EVALUATION, OPTION_INT, &passed_pawn},
    {"weakness_degree", SECTION_EVALUATION, OPTION_INT, &weakness_degree},
    {"double_bishop", SECTION_EVALUATION, OPTION_INT, &double_bishop},
    {"blocked_passed_pawn", SECTION_EVALUATION, OPTION_INT, &blocked_passed_pawn},
    {"tandem", SECTION_EVALUATION, OPTION_INT, &tandem},
    {"outpost", SECTION_EVALUATION, OPTION_INT, &outpost},
    {"knight_bad_mobility", SECTION_EVALUATION, OPTION_INT, &knight_bad_mobility},
    {"bishop_bad_mobility", SECTION_EVALUATION, OPTION_INT, &bishop_bad_mobility},
    {"superprotection", SECTION_EVALUATION, OPTION_INT, &superprotection},
    {"bad_knight", SECTION_EVALUATION, OPTION_INT, &bad_knight},
    {"bad_bishop", SECTION_EVALUATION, OPTION_INT, &bad_bishop},
    {"pawn_in_center", SECTION_EVALUATION, OPTION_INT, &pawn_in_center},
    {"piece_on_strong_square", SECTION_EVALUATION, OPTION_INT, &piece_on_strong_square},
    {"piece_on_open_file", SECTION_EVALUATION, OPTION_INT, &piece_on_open_file},
    {"piece_on_half_open_file", SECTION_EVALUATION, OPTION_INT, &piece_on_half_open_file},
    {"hanging_pawns", SECTION_EVALUATION, OPTION_INT, &hanging_pawns},
    {"pawn_majority", SECTION_EVALUATION, OPTION_INT, &pawn_majority},
    {"weak_square_of_one_color", SECTION_EVALUATION, OPTION_INT, &weak_square_of_one_color},
    {"queen_vs_bad_king", SECTION_EVALUATION, OPTION_INT, &queen_vs_bad_king},
    {"center_control", SECTION_EVALUATION, OPTION_INT, &center_control},
    {"mop_up", SECTION_EVALUATION, OPTION_INT, &mop_up},
};

const int option_key_count = int(sizeof option_keys / sizeof option_keys[0]);

// Every option back to 0, the derived values included.
void clearoptions() {
    for (int i = 0; i < option_key_count; i++) {
        if (option_keys[i].type == OPTION_FLAG) *static_cast<uint8_t*>(option_keys[i].variable) = 0;
        else *static_cast<int*>(option_keys[i].variable) = 0;
    }
    for (int& v : piece_value) v = 0;
    tandem_bonus = 0;
}
