// Legality of a move the engine printed, checked with the engine's own board
// in the test process.
#pragma once

#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/parsemove.h"
#include "board/setup.h"
#include "position/fen.h"
#include "position/notation.h"
#include "position/position.h"
#include "search/think.h"

// True when `text` is a legal move after `moves` from the record (the
// initial position when null).
inline bool legal_after(const char* record, const std::vector<std::string>& moves, const std::string& text) {
    if (record) setupfen(record);
    else setupinitial();
    resetsearch();
    for (const std::string& t : moves) {
        Move m = parsemove(t.c_str());
        ply = 0;
        checkcondition();
        if (m == 0 || !makemove(m)) return false;
    }
    Move m = parsemove(text.c_str());
    if (m == 0 || movetext(m) != text) return false;
    ply = 0;
    checkcondition();
    if (!makemove(m)) return false;
    unmakemove();
    return true;
}
