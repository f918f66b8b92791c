// The table of option keys that the option file reader walks.
#pragma once

#include <cstdint>

enum OptionSection : uint8_t { SECTION_GENERAL, SECTION_SEARCH, SECTION_EVALUATION };
enum OptionType : uint8_t { OPTION_FLAG, OPTION_INT };

struct OptionKey {
    const char* name;  // lower case, as written in option.ini
    OptionSection section;
    OptionType type;  // a flag keeps the low 8 bits of the number
    void* variable;   // uint8_t* for a flag, int* for an int
};

extern const OptionKey option_keys[];
extern const int option_key_count;
