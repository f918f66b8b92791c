// Game-end test after a move on the game board.
#pragma once

// 1 when the game is over; with announce = 1 the result line is printed.
int checkresult(int announce);

// 1 when the side to move has no legal move: the mate or stalemate part of
// checkresult alone.
int checknomove(int announce);
