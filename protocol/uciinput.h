// The UCI loop's input: standard input read in blocks straight from its
// descriptor, cut into lines, and the lines kept in arrival order until the
// loop acts on them.  A search looks at its input without ever waiting for
// it: a line still missing its newline stays in a buffer.
#pragma once

// The longest line the loop takes: a "position" line of the longest game
// the engine keeps (GAME_HISTORY_LIMIT moves of up to 6 characters) fits.
// A longer line is dropped whole with an info string; no part of it runs.
constexpr int UCI_LINE = 32768;

// How much text may wait at once.  Beyond it a line is refused with an
// info string (only a runaway sender gets there); short lines such as
// "stop" have some room more.
constexpr int UCI_WAITING_BYTES = 1 << 22;

// Forgets every waiting line and any partial one; input not ended.
void inputreset();

// Reads what standard input holds now, when it holds anything, without
// waiting.  Cheap when nothing arrived: one select.
void inputpoll();

// Waits until standard input gives something (a line or a part of one);
// 0 when it has ended.
int inputblock();

// 1 once standard input has ended (the lines read before stay waiting).
int inputended();

// 1 when a waiting line starts with the word "quit".
int quitwaiting();

// The next waiting line in arrival order (without its newline), taken out
// of the queue; null when none waits.  The text stays valid until the next
// read of the input.
const char* inputnext();

// The walk a search makes over the waiting lines: inputrestart puts it at
// the first waiting line, inputlook gives the line it stands on (null at the
// end), inputkeep steps over that line, leaving it to wait, and inputtake
// steps over it and takes it out of the queue.
void inputrestart();
const char* inputlook();
void inputkeep();
void inputtake();
