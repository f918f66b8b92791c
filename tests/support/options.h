// Every option variable, saved before a test and restored after it, so that
// no test's changes leak into the next.  The variables are those of the
// option file reader's table of keys, and the values derived from them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/keys.h"
#include "config/options.h"

struct SavedOptions {
    int values[128];  // by option_keys index
    int piece_values[8];
    int tandem;

    void save() {
        if (option_key_count > int(sizeof values / sizeof values[0])) std::abort();
        for (int i = 0; i < option_key_count; i++)
            values[i] = option_keys[i].type == OPTION_FLAG ? *static_cast<uint8_t*>(option_keys[i].variable)
                                                           : *static_cast<int*>(option_keys[i].variable);
        std::memcpy(piece_values, piece_value, sizeof piece_values);
        tandem = tandem_bonus;
    }
    void restore() const {
        for (int i = 0; i < option_key_count; i++) {
            if (option_keys[i].type == OPTION_FLAG)
                *static_cast<uint8_t*>(option_keys[i].variable) = uint8_t(values[i]);
            else *static_cast<int*>(option_keys[i].variable) = values[i];
        }
        std::memcpy(piece_value, piece_values, sizeof piece_values);
        tandem_bonus = tandem;
    }
};

// Switches off every technique beyond the plain search and evaluation that
// an option file may turn on (their keys at 0, as when absent): the tests of
// the search's, the clock's and the orderings' own rules see them whatever
// the shipped file turns on.  The caller's SavedOptions brings them back.
inline void plainsearch() {
    null_move = 0;
    late_move_reduction = 0;
    reverse_futility_margin = 0;
    check_extension_limit = 0;
    see_pruning = 0;
    time_manager = 0;
    mop_up = 0;
    king_on_queen_square = 0;
}
