// The option variables and the table that binds each one to its key.

#include "config/options.h"

#include "config/keys.h"

#include <climits>

// Gives each option its storage and describes it in one table, so that code elsewhere can find a
// variable through its key's row and not by name. The pointer in a row has lost its type, so the
// row's type field decides whether one byte or a whole int is written. clearoptions walks the
// table to put the values for absent keys in place, and the option file reader then overwrites
// those it finds. Two values, piece_value and tandem_bonus, have no row: setpiecevalues computes
// them from the weights and has to run again after a weight changes.
uint8_t verbose;
uint8_t use_transposition;
uint8_t show_only_pv;
uint8_t thinking_on_opponent_time;
// The UCI range of 0 to 2147 in the table is not applied to the option file, whose number is
// stored as read. In bytes, 2147 million still fits an int, while 2148 million does not.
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
uint8_t draw_insufficient_material;
// By its row, a value of 3 at depth 12 searches the pass 3 + 12/6 = 5 plies shallower.
int null_move;
int late_move_reduction;
// The margin grows with depth: at 100, a node at depth 3 needs a static score 300 above beta.
int reverse_futility_margin;
int check_extension_limit;
uint8_t see_pruning;

// This and the next four weights are copied into piece_value by setpiecevalues. Writing one of
// them alone leaves the copy at its old value.
int pawn;
int knight;
int bishop;
int rook;
int queen;
int opening_phase;
// By their rows the two phase limits are tested differently: opening_phase is exclusive and
// ending_phase inclusive. With both at 3, phase 3 counts for the ending table but not for the bad
// mobility test.
int ending_phase;
int castling;
// Comes on top of castling: with 20 there and 30 here, a colour that can no longer castle is
// charged 50.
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
// This key and king_on_queen_square spell out a UCI name in their rows. ucioptionname falls back
// to the key itself only for the Search section, so an Evaluation row with nullptr there has no
// UCI option.
int mop_up;
int king_on_queen_square;

// Indexed by piece code, the low three bits of a board entry as computekey masks them, hence eight
// entries. Stays all zero, the king's entry included, when the option file has no Evaluation
// section, because the reader then returns before setpiecevalues.
int piece_value[8];
int tandem_bonus;

// The bound of the UCI ranges of scores and weights: the mate score.
constexpr int SCORE = 10000;

// One row per key: {name, section, type, variable, value when absent,
// UCI minimum and maximum, UCI name, what it does}.  The UCI option lines
// come in this order (Hash before Ponder).  A new key is one row
// here (and its variable above).  Every key of the first option files reads
// 0 when absent, so that those files keep their meaning.
const OptionKey option_keys[] = {
    {"verbose", SECTION_GENERAL, OPTION_FLAG, &verbose, 0, 0, 1, nullptr,
     "print the start-up progress and allocation messages"},
    {"use_transposition", SECTION_GENERAL, OPTION_FLAG, &use_transposition, 0, 0, 1, nullptr,
     "allocate and use the transposition table"},
    {"show_only_pv", SECTION_GENERAL, OPTION_FLAG, &show_only_pv, 0, 0, 1, nullptr,
     "thinking lines without the phase part"},
    {"transposition_tables_size", SECTION_GENERAL, OPTION_INT, &transposition_tables_size, 0, 0, 2147, "Hash",
     "transposition table size, millions of bytes (UCI: MB)"},
    {"thinking_on_opponent_time", SECTION_GENERAL, OPTION_FLAG, &thinking_on_opponent_time, 0, 0, 1, "Ponder",
     "think on the opponent's time"},
    {"use_evaluation_cache", SECTION_GENERAL, OPTION_FLAG, &use_evaluation_cache, 0, 0, 1, nullptr,
     "allocate and use the evaluation cache"},
    {"evaluation_cache_size", SECTION_GENERAL, OPTION_INT, &evaluation_cache_size, 0, 0, INT_MAX, nullptr,
     "evaluation cache entries of 8 bytes, rounded to a power of two"},

    {"aspiration_window", SECTION_SEARCH, OPTION_INT, &aspiration_window, 0, 0, SCORE, nullptr,
     "half-width of the window around the last iteration's score; 0: the full window"},
    {"pessimistic_depth", SECTION_SEARCH, OPTION_INT, &pessimistic_depth, 0, 0, 128, nullptr,
     "quiescence depth counter of the first node below the full-width search"},
    {"do_futility_pruning", SECTION_SEARCH, OPTION_FLAG, &do_futility_pruning, 0, 0, 1, nullptr,
     "futility pruning at depths 1 and 2"},
    {"futility_margin", SECTION_SEARCH, OPTION_INT, &futility_margin, 0, 0, 2 * SCORE, nullptr,
     "futility margin at depth 1"},
    {"ext_futility_margin", SECTION_SEARCH, OPTION_INT, &ext_futility_margin, 0, 0, 2 * SCORE, nullptr,
     "futility margin at depth 2"},
    {"do_beta_pruning", SECTION_SEARCH, OPTION_FLAG, &do_beta_pruning, 0, 0, 1, nullptr,
     "beta pruning at depths up to 2"},
    {"time_manager", SECTION_SEARCH, OPTION_FLAG, &time_manager, 0, 0, 1, nullptr,
     "on a clock, budgets from the time left, the moves to go and the increment; 0: the fixed shares"},
    {"draw_insufficient_material", SECTION_SEARCH, OPTION_FLAG, &draw_insufficient_material, 0, 0, 1, nullptr,
     "score 0 where neither side has mating material (K v K, K+minor v K, K+N+N v K)"},
    {"null_move", SECTION_SEARCH, OPTION_INT, &null_move, 0, 0, 8, nullptr,
     "null-move pruning: the pass is searched this many plies plus depth/6 shallower; 0 off"},
    {"late_move_reduction", SECTION_SEARCH, OPTION_INT, &late_move_reduction, 0, 0, 400, nullptr,
     "late quiet moves lose this percent of ln(depth) x ln(move number) plies; 0 off"},
    {"reverse_futility_margin", SECTION_SEARCH, OPTION_INT, &reverse_futility_margin, 0, 0, 2 * SCORE, nullptr,
     "depths 1 to 5: a static score above beta by this much per ply stands; 0 off"},
    {"check_extension_limit", SECTION_SEARCH, OPTION_INT, &check_extension_limit, 0, 0, 128, nullptr,
     "check extensions along one line; 0 no limit"},
    {"see_pruning", SECTION_SEARCH, OPTION_FLAG, &see_pruning, 0, 0, 1, nullptr,
     "captures judged by their exchanges: the even and winning ones first, losing ones not searched in quiescence"},

    {"pawn", SECTION_EVALUATION, OPTION_INT, &pawn, 0, -SCORE, SCORE, nullptr,
     "value of a pawn; half of it is the quiescence margin"},
    {"knight", SECTION_EVALUATION, OPTION_INT, &knight, 0, -SCORE, SCORE, nullptr, "value of a knight"},
    {"bishop", SECTION_EVALUATION, OPTION_INT, &bishop, 0, -SCORE, SCORE, nullptr, "value of a bishop"},
    {"rook", SECTION_EVALUATION, OPTION_INT, &rook, 0, -SCORE, SCORE, nullptr, "value of a rook"},
    {"queen", SECTION_EVALUATION, OPTION_INT, &queen, 0, -SCORE, SCORE, nullptr,
     "value of a queen; also the threat of a pawn about to promote"},
    {"opening_phase", SECTION_EVALUATION, OPTION_INT, &opening_phase, 0, 0, 7, nullptr,
     "below this phase knights and bishops are judged for bad mobility"},
    {"ending_phase", SECTION_EVALUATION, OPTION_INT, &ending_phase, 0, 0, 7, nullptr,
     "at or below this phase a king uses the ending table"},
    {"castling", SECTION_EVALUATION, OPTION_INT, &castling, 0, -SCORE, SCORE, nullptr,
     "penalty while a colour has not castled"},
    {"castle_impossible", SECTION_EVALUATION, OPTION_INT, &castle_impossible, 0, -SCORE, SCORE, nullptr,
     "further penalty when it can no longer castle"},
    {"doubled_pawn", SECTION_EVALUATION, OPTION_INT, &doubled_pawn, 0, -SCORE, SCORE, nullptr,
     "penalty for the rear pawn of a doubled pair"},
    {"isolated_pawn", SECTION_EVALUATION, OPTION_INT, &isolated_pawn, 0, -SCORE, SCORE, nullptr,
     "penalty for an isolated pawn"},
    {"backward_pawn", SECTION_EVALUATION, OPTION_INT, &backward_pawn, 0, -SCORE, SCORE, nullptr,
     "penalty for a backward pawn"},
    {"passed_pawn", SECTION_EVALUATION, OPTION_INT, &passed_pawn, 0, -SCORE, SCORE, nullptr,
     "bonus per rank of advance of a passed pawn"},
    {"weakness_degree", SECTION_EVALUATION, OPTION_INT, &weakness_degree, 0, -SCORE, SCORE, nullptr,
     "penalty for a weak pawn whose front square is blocked or attacked"},
    {"double_bishop", SECTION_EVALUATION, OPTION_INT, &double_bishop, 0, -SCORE, SCORE, nullptr, "bishop pair bonus"},
    {"blocked_passed_pawn", SECTION_EVALUATION, OPTION_INT, &blocked_passed_pawn, 0, -SCORE, SCORE, nullptr,
     "read and kept; no term uses it"},
    {"tandem", SECTION_EVALUATION, OPTION_INT, &tandem, 0, -SCORE, SCORE, nullptr,
     "rook-and-bishop and queen-and-knight tandem bonus"},
    {"outpost", SECTION_EVALUATION, OPTION_INT, &outpost, 0, -SCORE, SCORE, nullptr,
     "outpost bonus of knights, bishops and rooks"},
    {"knight_bad_mobility", SECTION_EVALUATION, OPTION_INT, &knight_bad_mobility, 0, 0, 100, nullptr,
     "percent of a knight's reach below which it is badly placed"},
    {"bishop_bad_mobility", SECTION_EVALUATION, OPTION_INT, &bishop_bad_mobility, 0, 0, 100, nullptr,
     "percent of a bishop's reach below which it is badly placed"},
    {"superprotection", SECTION_EVALUATION, OPTION_INT, &superprotection, 0, -SCORE, SCORE, nullptr,
     "bonus per own piece protecting a central pawn"},
    {"bad_knight", SECTION_EVALUATION, OPTION_INT, &bad_knight, 0, -SCORE, SCORE, nullptr,
     "penalty for a knight with too little safe mobility"},
    {"bad_bishop", SECTION_EVALUATION, OPTION_INT, &bad_bishop, 0, -SCORE, SCORE, nullptr,
     "penalty for a bishop with too little safe mobility"},
    {"pawn_in_center", SECTION_EVALUATION, OPTION_INT, &pawn_in_center, 0, -SCORE, SCORE, nullptr,
     "bonus for a d- or e-pawn on d4, e4, d5 or e5"},
    {"piece_on_strong_square", SECTION_EVALUATION, OPTION_INT, &piece_on_strong_square, 0, -SCORE, SCORE, nullptr,
     "bonus for a piece on a strong square"},
    {"piece_on_open_file", SECTION_EVALUATION, OPTION_INT, &piece_on_open_file, 0, -SCORE, SCORE, nullptr,
     "bonus for a rook or queen on an open file with a target"},
    {"piece_on_half_open_file", SECTION_EVALUATION, OPTION_INT, &piece_on_half_open_file, 0, -SCORE, SCORE, nullptr,
     "read and kept; no term uses it"},
    {"hanging_pawns", SECTION_EVALUATION, OPTION_INT, &hanging_pawns, 0, -SCORE, SCORE, nullptr,
     "penalty for a pawn attacked by the other colour"},
    {"pawn_majority", SECTION_EVALUATION, OPTION_INT, &pawn_majority, 0, -SCORE, SCORE, nullptr,
     "bonus for the pawn majority away from the castled king"},
    {"weak_square_of_one_color", SECTION_EVALUATION, OPTION_INT, &weak_square_of_one_color, 0, -SCORE, SCORE, nullptr,
     "penalty for a weak colour complex"},
    {"queen_vs_bad_king", SECTION_EVALUATION, OPTION_INT, &queen_vs_bad_king, 0, -SCORE, SCORE, nullptr,
     "bonus for the queens of the colour whose king is in more danger"},
    {"center_control", SECTION_EVALUATION, OPTION_INT, &center_control, 0, -SCORE, SCORE, nullptr,
     "bonus for the colour that controls the centre more"},
    {"mop_up", SECTION_EVALUATION, OPTION_INT, &mop_up, 0, 0, 1000, "mop_up",
     "against a bare king, per step of it from the centre (or KBNK's corner) and of the kings' distance; 0: off"},
    {"king_on_queen_square", SECTION_EVALUATION, OPTION_INT, &king_on_queen_square, 0, 0, SCORE, "king_on_queen_square",
     "penalty of a colour that has not castled when its king stands on its queen's home square; 0: the king fills it"},
};

const int option_key_count = int(sizeof option_keys / sizeof option_keys[0]);

// Every option back to its value when absent, the derived values to 0.
void clearoptions() {
    // Runs before every read of the option file, so a key dropped from the file returns to its
    // absent value and does not keep the one from an earlier read.
    for (int i = 0; i < option_key_count; i++) {
        const OptionKey& k = option_keys[i];
        // The cast must match the variable's real type. A flag row pointing at an int would change
        // just one of its bytes, and an int row pointing at a flag would write past it into
        // neighbouring storage.
        if (k.type == OPTION_FLAG) *static_cast<uint8_t*>(k.variable) = uint8_t(k.absent);
        else *static_cast<int*>(k.variable) = k.absent;
    }
    // The derived values have no row in the table, so the loop above does not reach them.
    for (int& v : piece_value) v = 0;
    tandem_bonus = 0;
}

// Reads only the current weights and overwrites every derived value, so it can be called
// repeatedly and in any state of the options.
void setpiecevalues() {
    piece_value[0] = 0;
    // Two piece codes stand for pawns and must share one value, or equal material would score
    // differently by code.
    piece_value[1] = piece_value[2] = pawn;
    piece_value[3] = knight;
    piece_value[4] = bishop;
    piece_value[5] = rook;
    piece_value[6] = queen;
    // The king's value is a constant and not an option, so no weight changes it.
    piece_value[7] = KING_VALUE;
    // Each weight may be anything an int holds, so the sum is taken wide
    // and limited to the int range rather than overflowing.
    const long long bonus = (long long)bishop - knight + tandem;
    // With bishop 330, knight 320 and tandem 20 the bonus is 30. With bishop at INT_MAX, knight 0
    // and tandem 1 the wide sum is one too large for an int and INT_MAX is stored. The limits are
    // compared before the cast, since narrowing first would already have lost the true sum.
    tandem_bonus = int(bonus < INT_MIN ? INT_MIN : bonus > INT_MAX ? INT_MAX : bonus);
}

// Arrays sized by OPTION_KEYS_MAX are indexed by row number, so a table that outgrew it would
// overrun them; this stops the build instead. The table has 54 rows, which leaves room for ten
// more before the constant in config/keys.h must be raised.
static_assert(sizeof option_keys / sizeof option_keys[0] <= OPTION_KEYS_MAX, "OPTION_KEYS_MAX too small");
