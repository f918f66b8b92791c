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
