// The fixed texts of impossible internal states (a colour that is neither
// black nor white, a piece code outside 0..7, a castling move to a wrong
// square, an unexpected picker stage or hash bound): printed on standard
// output as given, newline or not, and the program goes on.
#pragma once

[[gnu::cold, gnu::format(printf, 1, 2)]] void reportfault(const char* format, ...);
