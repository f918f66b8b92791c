// The table of option keys: the option file reader, the UCI option lines
// and their range checks all walk it, so a new key is one row.
#pragma once

#include <cstdint>

enum OptionSection : uint8_t { SECTION_GENERAL, SECTION_SEARCH, SECTION_EVALUATION };
enum OptionType : uint8_t { OPTION_FLAG, OPTION_INT };

struct OptionKey {
    const char* name;  // lower case, as written in option.ini
    OptionSection section;
    OptionType type;   // a flag keeps the low 8 bits of the number
    void* variable;    // uint8_t* for a flag, int* for an int
    int absent;        // the value when the file, its section or the key is missing
    int min, max;      // what UCI's setoption accepts; the file's value is kept whatever it is
    const char* uci;   // the UCI option that sets it; nullptr: the key itself for a [Search] key, else none
    const char* help;  // what it does
};

extern const OptionKey option_keys[];
extern const int option_key_count;

// Room for every row in arrays indexed like option_keys.
constexpr int OPTION_KEYS_MAX = 64;

// The name of the UCI option that sets the key, or nullptr when none does.
inline const char* ucioptionname(const OptionKey& k) {
    if (k.uci != nullptr) return k.uci;
    return k.section == SECTION_SEARCH ? k.name : nullptr;
}
