// The xboard (CECP) protocol loop: keeps the game, answers the interface's
// commands one line at a time, searches and moves on the engine's turn,
// turns the time commands into a budget per search, and thinks on the
// opponent's time on the reply it expects.
#include "protocol/xboard.h"
#include "board/parsemove.h"
#include "board/rootmoves.h"
#include "board/setup.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "board/zobrist.h"
#include "config/options.h"
#include "config/version.h"
#include "position/fen.h"
#include "position/notation.h"
#include "protocol/result.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/think.h"
#include "search/timeman.h"

int engine_side = NO_ENGINE_SIDE;
int post = 1;
Move predicted_move = 0;
int saved_engine_side = NO_ENGINE_SIDE;
int ponder_hit = 0;
Move hint_move = 0;

// Times beyond this many milliseconds are cut to it (24 days is still
// "think as long as you like", and the sum with the clock stays meaningful).
constexpr uint64_t MAX_TIME_MS = 2147483647u;

// 1 when m is one of the moves generated in the current position (whole
// words compared).  Regenerates ply 0's list.
static int generatedmove(Move m) {
    if (m == 0) return 0;
    MoveList list;
    rootmoves(list, ROOT_GENERATED);
    return listed(list, m);
}

// 1 when m is a legal move of the current position.  Regenerates ply 0's
// list and check records; the position is unchanged.
static int legalmove(Move m) {
    if (m == 0) return 0;
    MoveList list;
    rootmoves(list, ROOT_LEGAL);
    return listed(list, m);
}

// The words of a fresh game: nothing predicted, nothing to resume.
static void forgetponder() {
    predicted_move = 0;
    ponder_hit = 0;
    hint_move = 0;
}

// Start of the loop: the initial position, a fresh search state, the flags.
void xboardstart() {
    fputs("\n", stdout);
    signal(SIGINT, SIG_IGN);
    setupinitial();
    resetsearch();
    post = 1;
    engine_side = NO_ENGINE_SIDE;
    pondering = 0;
    predicted_move = 0;
    ponder_hit = 0;
    saved_engine_side = NO_ENGINE_SIDE;
    limits = NO_LIMITS;
}

// The engine's own turn: search, play the move, announce a finished game,
// and arm a ponder search on the expected reply.
static void ownmove() {
    pondering = 0;
    hint_move = 0;

    // The game history has a fixed room; a game that fills it is not
    // continued (a search line must still fit above it).
    if (history_len >= GAME_HISTORY_LIMIT) {
        fputs("tellusererror Game too long\n", stdout);
        engine_side = NO_ENGINE_SIDE;
        return;
    }

    // A game already over by mate or stalemate (a "go" after such a set-up
    // or take-back) gets its result line instead of a search.
    if (checknomove(1)) {
        engine_side = NO_ENGINE_SIDE;
        return;
    }

    setsearchlimits();
    Move m = think(post ? OUTPUT_XBOARD : OUTPUT_SILENT, ponder_hit);
    ponder_hit = 0;  // a resumed search is used up
    predicted_move = 0;
    if (m == 0 && root_count > 0) {
        // The clock ended the search before an iteration completed: rather
        // than lose on time, play the best move known (the last completed
        // iteration's of a resumed search, else the best by the root list's
        // quiescence scores).
        m = generatedmove(prev_pv[0]) ? prev_pv[0] : root_moves[0].move;
    }
    if (m == 0) {
        // No legal move.
        engine_side = NO_ENGINE_SIDE;
        return;
    }

    // Play only a move of this position; the search's move always is one.
    ply = 0;
    int made = 0;
    if (generatedmove(m)) {
        checkcondition();
        made = makemove(m);
    }
    if (!made) {
        printf("tellusererror Search returned an unplayable move %s\n", movetext(m));
        engine_side = NO_ENGINE_SIDE;
        return;
    }
    printf("move %s\n", movetext(m));

    if (checkresult(1)) {
        engine_side = NO_ENGINE_SIDE;
        return;
    }

    // The reply the search expects, for "hint".
    if (legalmove(prev_pv[1])) hint_move = prev_pv[1];

    // Ponder on the second move of the principal variation, but only on a
    // move of the position now on the board: the line may have been copied
    // from the transposition table and hold a stale move.
    if (thinking_on_opponent_time && prev_pv[1] != 0 && generatedmove(prev_pv[1])) {
        predicted_move = prev_pv[1];
        saved_engine_side = engine_side;
        engine_side = PONDER_ARMED;
    }
}

// A search of the position after the expected reply, on the opponent's
// time, until input arrives or the budget runs out.
static void ponder() {
    // The predicted move is a generated move of this position; it may still
    // leave the own king attacked, and then there is nothing to ponder on.
    ply = 0;
    checkcondition();
    if (!makemove(predicted_move)) {
        engine_side = saved_engine_side;
        predicted_move = 0;
        return;
    }

    // A reply that would end the game is not pondered on: the opponent may
    // still choose another move, which the engine must then answer.
    if (checkresult(0)) {
        unmakemove();
        ply = 0;
        engine_side = saved_engine_side;
        predicted_move = 0;
        return;
    }

    pondering = 1;
    setsearchlimits();
    Move m = think(post ? OUTPUT_XBOARD : OUTPUT_SILENT, 0);
    pondering = 0;
    unmakemove();
    ply = 0;
    engine_side = saved_engine_side;

    // Without a completed iteration there is nothing to resume after a hit.
    if (m == 0) predicted_move = 0;
}

// One pass of the loop's turn: search and move when the engine is to move,
// or ponder when a ponder search is armed.  1 when it searched.
int xboardturn() {
    if (engine_side == side) {
        ownmove();
        return 1;
    }
    if (thinking_on_opponent_time && predicted_move != 0 && engine_side == PONDER_ARMED) {
        ponder();
        return 1;
    }
    return 0;
}

// Prints the protocol's error line for a command whose numbers are wrong.
static void numbererror(const char* reason, const char* word) { printf("Error (%s): %s\n", reason, word); }

// Reads up to three integers from args into a, b, c; prints the error line
// and returns 0 when fewer than `needed` are there or one of those needed is
// negative (the previous values then stay).
static int readnumbers(const char* args, const char* word, int needed, int* a, int* b, int* c) {
    int n = sscanf(args, "%d %d %d", a, b, c);
    if (n < needed) {
        numbererror("missing number", word);
        return 0;
    }
    if (*a < 0 || (needed > 1 && *b < 0)) {
        numbererror("negative number", word);
        return 0;
    }
    return 1;
}

// Milliseconds, cut to what an int holds.
static int milliseconds(uint64_t ms) { return ms > MAX_TIME_MS ? int(MAX_TIME_MS) : int(ms); }

// A line that is not a command: a move in coordinate notation, or garbage.
static void moveattempt(const char* line, const char* word) {
    Move m = parsemove(line);
    if (m == 0) {
        printf("Error (unknown command): %s\n", word);
        return;
    }
    if (history_len >= GAME_HISTORY_LIMIT) {
        printf("Illegal move (game too long): %s\n", movetext(m));
        return;
    }
    ply = 0;
    checkcondition();
    if (!makemove(m)) {
        printf("Illegal move: %s\n", movetext(m));
        return;
    }
    hint_move = 0;
    if (checkresult(1)) engine_side = NO_ENGINE_SIDE;
    if (thinking_on_opponent_time) {
        // Only the first move after a ponder search can be a hit.
        ponder_hit = predicted_move != 0 && m == predicted_move;
        predicted_move = 0;
    }
}

// "undo" (n = 1) and "remove" (n = 2): the last n moves of the game come
// off the board, and with them their keys in the repetition history and the
// fifty-move count they changed.  A ponder search armed on the old position
// is dropped; the engine keeps its colour.  Without n moves to take back
// nothing changes.
static void takeback(int n, const char* word) {
    if (history_len < n) {
        printf(n == 1 ? "Error (no move to take back): %s\n" : "Error (fewer than two moves to take back): %s\n", word);
        return;
    }
    for (int i = 0; i < n; i++) {
        // unmakemove takes the side not to move for the mover; after
        // "white" or "black" handed the move over that is no longer so.
        const int mover = board[move_to(undo_stack[history_len - 1].move)].colour;
        side = mover ^ 1;
        xside = mover;
        ply = 1;
        unmakemove();
    }
    ply = 0;
    forgetponder();
    if (engine_side == PONDER_ARMED) engine_side = saved_engine_side;
}

// Words an interface sends that need no answer and change nothing here:
// feature answers, opponent and rating information, resources, draw offers,
// and "?" (move now), which can only arrive after the engine has moved.
static int quietword(const char* word) {
    static const char* const words[] = {"accepted", "rejected", "random",  "computer", "name", "rating", "ics",
                                        "memory",   "cores",    "egtpath", "option",   "draw", "?"};
    for (const char* w : words)
        if (!strcmp(word, w)) return 1;
    return 0;
}

// Acts on one input line (at most 255 characters); 1 when the loop must end.
int xboardcommand(const char* line) {
    if (line[0] == '\n') return 0;

    char word[256];
    int start = 0, end = 0;
    word[0] = 0;
    sscanf(line, " %n%255s%n", &start, word, &end);
    if (end < start) end = start;  // an all-blank line: no word
    const char* args = line + end;
    int a = 0, b = 0, c = 0;

    if (!strcmp(word, "xboard")) {
    } else if (!strcmp(word, "protover")) {
        fputs("feature ping=0 setboard=1 san=0 usermove=0\n", stdout);
        fputs("feature playother=0 time=1 draw=0 analyze=0\n", stdout);
        fputs("feature sigint=0 sigterm=0 colors=1 pause=0\n", stdout);
        printf("feature myname=\"Tarvo %s\" done=1\n", VERSION);
    } else if (!strcmp(word, "new")) {
        setupinitial();
        resetsearch();
        forgetponder();
        limits.depth = 0;
        limits.time = limits.otime = -1;
        engine_side = BLACK;
    } else if (!strcmp(word, "quit")) {
        return 1;
    } else if (!strcmp(word, "force")) {
        engine_side = NO_ENGINE_SIDE;
    } else if (!strcmp(word, "go")) {
        engine_side = side;
    } else if (!strcmp(word, "hard") || !strcmp(word, "easy")) {
    } else if (!strcmp(word, "white") || !strcmp(word, "black")) {
        // Only the side to move changes; the key follows it.  A handed-over
        // move also ends the en passant chance of the last double push: the
        // square would otherwise let the new side "capture" a pawn that is
        // not there.
        int to_move = !strcmp(word, "white") ? WHITE : BLACK;
        if (side != to_move) {
            hash_key ^= zobrist_side ^ zobrist_ep[square_index[ep_square]] ^ zobrist_ep[0];
            ep_square = 0;
        }
        side = to_move;
        xside = to_move ^ 1;
        engine_side = to_move ^ 1;
        ponder_hit = 0;
    } else if (!strcmp(word, "st")) {
        if (readnumbers(args, word, 1, &a, &b, &c)) limits.movetime = milliseconds(uint64_t(a) * 1000);
    } else if (!strcmp(word, "sd")) {
        if (sscanf(args, "%d", &a) < 1) {
            numbererror("missing number", word);
        } else if (a < 1) {
            numbererror("depth must be positive", word);
        } else {
            limits.depth = a > MAX_PLY ? MAX_PLY : a;
        }
    } else if (!strcmp(word, "level")) {
        // Moves (0: the whole game), base time, increment.  The base is
        // minutes, or minutes:seconds as GUIs write short controls.  A new
        // control replaces a fixed time per move, and its clock is the base
        // until the next "time".
        if (readnumbers(args, word, 2, &a, &b, &c)) {
            int minutes = 0, seconds = 0;
            if (sscanf(args, "%*d %d:%d", &minutes, &seconds) < 2 || seconds < 0) seconds = 0;
            limits.movestogo = a;
            limits.base = milliseconds((uint64_t(b) * 60 + uint64_t(seconds)) * 1000);
            // The increment is the third word, whole seconds or not ("level 0
            // 0:10 0.1"): a minutes:seconds base or a fraction stops the
            // reading of whole numbers before it.
            const char* third = args;
            for (int field = 0; field < 2; field++) {
                while (*third == ' ' || *third == '\t') ++third;
                while (*third && *third != ' ' && *third != '\t') ++third;
            }
            double increment = 0;
            if (sscanf(third, "%lf", &increment) < 1 || !(increment > 0)) increment = 0;
            limits.inc = limits.oinc = increment > 2147483.0 ? milliseconds(2147483000u) : int(increment * 1000 + 0.5);
            limits.movetime = -1;
            limits.time = -1;
        }
    } else if (!strcmp(word, "time")) {
        // The engine's remaining time in centiseconds.
        if (readnumbers(args, word, 1, &a, &b, &c)) limits.time = milliseconds(uint64_t(a) * 10);
    } else if (!strcmp(word, "otim")) {
        // The opponent's; a line without a number is passed over.
        if (sscanf(args, "%d", &a) == 1 && a >= 0) limits.otime = milliseconds(uint64_t(a) * 10);
    } else if (!strcmp(word, "setboard")) {
        const char* record = args;
        while (*record == ' ' || *record == '\t') ++record;
        if (setupgamefen(record)) {
            resetsearch();
            forgetponder();
            limits.depth = 0;
        } else {
            printf("tellusererror Illegal position: %s\n", fen_error);
        }
        engine_side = NO_ENGINE_SIDE;
    } else if (!strcmp(word, "post")) {
        post = 1;
    } else if (!strcmp(word, "nopost")) {
        post = 0;
    } else if (!strcmp(word, "ping")) {
        // Every earlier line has been dealt with by the time this one is read.
        char number[256];
        if (sscanf(args, "%255s", number) == 1) printf("pong %s\n", number);
        else numbererror("missing number", word);
    } else if (!strcmp(word, "undo")) {
        takeback(1, word);
    } else if (!strcmp(word, "remove")) {
        takeback(2, word);
    } else if (!strcmp(word, "result")) {
        // The interface has ended the game: stop playing it.
        engine_side = NO_ENGINE_SIDE;
        forgetponder();
    } else if (!strcmp(word, "hint")) {
        if (hint_move != 0 && legalmove(hint_move)) printf("Hint: %s\n", movetext(hint_move));
    } else if (quietword(word)) {
    } else {
        moveattempt(line, word);
    }
    return 0;
}

// Reads one line of at most 255 characters into line[256].  Returns 0 at
// end of input, 2 for a longer line (its first 255 characters are in line,
// the rest has been read and dropped), else 1.
int readxboardline(char* line, FILE* in) {
    if (fgets(line, 256, in) == nullptr) return 0;
    const size_t len = strlen(line);
    if (len < 255 || line[len - 1] == '\n') return 1;
    int c = getc(in);
    if (c == '\n' || c == EOF) return 1;  // exactly 255 characters
    while (c != '\n' && c != EOF) c = getc(in);
    return 2;
}

// Runs until "quit" or end of input.  A line longer than 255 characters is
// not a command: it gets one error line, and its tail is never read as one.
void xboardloop() {
    xboardstart();
    char line[256];
    for (;;) {
        fflush(stdout);
        if (xboardturn()) continue;
        const int got = readxboardline(line, stdin);
        if (got == 0) break;
        if (got == 2) {
            char word[256] = "";
            sscanf(line, "%255s", word);
            printf("Error (unknown command): %s\n", word);
            continue;
        }
        if (xboardcommand(line)) break;
    }
    fflush(stdout);
}
