// Reading the engine's output lines, for the test suites.

#include "tests/support/support.h"

// Checks the shape alone, not legality: "e7e8q" and even "a1a1" pass, while "e7e8k" and "E2e4"
// fail.
bool coordinatemove(const std::string& w) {
    if (w.size() != 4 && w.size() != 5) return false;
    for (int i = 0; i < 4; i += 2)
        if (w[size_t(i)] < 'a' || w[size_t(i)] > 'h' || w[size_t(i) + 1] < '1' || w[size_t(i) + 1] > '8') return false;
    return w.size() == 4 || w[4] == 'n' || w[4] == 'b' || w[4] == 'r' || w[4] == 'q';
}

// Every move needs one space before it: " e2e4 e7e5" gives two, empty text none. A doubled or
// trailing space makes an empty word and so false.
bool splitmoves(const std::string& text, std::vector<std::string>& moves) {
    moves.clear();
    size_t p = 0;
    while (p < text.size()) {
        if (text[p] != ' ') return false;
        const size_t q = text.find(' ', p + 1);
        const std::string w = text.substr(p + 1, q == std::string::npos ? std::string::npos : q - p - 1);
        if (!coordinatemove(w)) return false;
        moves.push_back(w);
        p = q == std::string::npos ? text.size() : q;
    }
    return true;
}
