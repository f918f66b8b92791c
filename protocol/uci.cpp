// The UCI protocol loop: the GUI owns the game and sends the position before
// every search; the engine searches on "go", reports each completed
// iteration as an "info" line and answers every "go" with "bestmove".
// While a search runs the loop keeps reading its input through the
// search's stop test, never waiting for it: "isready" is answered at once,
// "stop" ends the search, "quit" ends it and the program, and "ponderhit"
// turns a ponder search into a search on the engine's own clock; every
// other line waits, in order, until the search is done.
#include "protocol/uci.h"
#include "board/parsemove.h"
#include "board/rootmoves.h"
#include "board/setup.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "config/keys.h"
#include "config/options.h"
#include "config/version.h"
#include "eval/cache.h"
#include "position/castling.h"
#include "position/fen.h"
#include "position/notation.h"
#include "search/clock.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/think.h"
#include "search/timeman.h"

int uci_hash_mb = 0;
int uci_ponder = 0;
void (*uci_bestmove_check)(uint32_t move, uint64_t go_key) = nullptr;

namespace {

// Options as "setoption" left them; they take effect at "isready" and
// "ucinewgame".
int wanted_hash_mb = 0;
int wanted_ponder = 0;

// The defaults the options show: what option.ini gave at start-up, by
// row of option_keys (Hash: the table start-up allocated, MB).
bool defaults_taken = false;
int default_value[OPTION_KEYS_MAX];

// How often a search looks at its input: every 64 nodes, a few tens of
// microseconds, so that "stop" is obeyed at once.  The readiness test is a
// system call; made at every node it halved the search's speed.
constexpr uint64_t POLL_MASK = 63;

// The search under way.
bool search_infinite = false;  // "go infinite": bestmove only after "stop"
bool search_ponder = false;    // "go ponder" not yet answered by "ponderhit"
bool stop_requested = false;
bool quit_requested = false;

// Copies the next whitespace-delimited word of *p into out (size bytes,
// longer words cut) and moves *p past it; 0 when no word is left.
int nextword(const char** p, char* out, size_t size) {
    const char* s = *p;
    while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') ++s;
    if (*s == 0) {
        *p = s;
        out[0] = 0;
        return 0;
    }
    size_t n = 0;
    while (*s != 0 && *s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') {
        if (n + 1 < size) out[n++] = *s;
        ++s;
    }
    out[n] = 0;
    *p = s;
    return 1;
}

// The whole word is a decimal integer (with an optional sign); its value,
// clamped to the range of a long long.
bool integer(const char* w, long long* value) {
    if (*w == 0) return false;
    char* end = nullptr;
    errno = 0;
    long long v = strtoll(w, &end, 10);
    if (end == w || *end != 0) return false;
    *value = v;
    return true;
}

// The word has the shape of a move in coordinate notation.
bool coordinate(const char* w) {
    auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rank = [](char c) { return c >= '1' && c <= '8'; };
    if (!file(w[0]) || !rank(w[1]) || !file(w[2]) || !rank(w[3])) return false;
    return w[4] == 0 || (strchr("nbrq", w[4]) != nullptr && w[5] == 0);
}

// Number of legal moves of the current position (ply 0's list is rebuilt).
int legalmoves() {
    MoveList list;
    rootmoves(list, ROOT_LEGAL);
    return list.count;
}

// The legal move of the current position that the word names exactly, or 0.
Move legalmove(const char* w) {
    Move m = parsemove(w);
    int made = 0;
    if (m != 0 && strcasecmp(movetext(m), w) == 0) {
        ply = 0;
        checkcondition();
        made = makemove(m);
        if (made) unmakemove();
    }
    ply = 0;
    return made ? m : 0;
}

// Applies the options "setoption" asked for.
void applyoptions() {
    if (wanted_hash_mb != uci_hash_mb) {
        if (wanted_hash_mb > 0) {
            transposition_tables_size = wanted_hash_mb;
            allochash();
            if (hash_table != nullptr) {
                clearhash();
                use_transposition = 1;
                uci_hash_mb = wanted_hash_mb;
            } else {
                use_transposition = 0;
                uci_hash_mb = 0;
                printf("info string Hash of %d MB could not be allocated; no table\n", wanted_hash_mb);
            }
        } else {
            freehash();
            use_transposition = 0;
            uci_hash_mb = 0;
        }
        wanted_hash_mb = uci_hash_mb;
    }
    uci_ponder = wanted_ponder;
    thinking_on_opponent_time = uint8_t(uci_ponder);
}

// The value of an option's variable.
int optionvalue(const OptionKey& k) {
    return k.type == OPTION_FLAG ? *static_cast<uint8_t*>(k.variable) : *static_cast<int*>(k.variable);
}

void takedefaults() {
    if (defaults_taken) return;
    defaults_taken = true;
    for (int i = 0; i < option_key_count; i++) {
        const OptionKey& k = option_keys[i];
        if (k.variable == &transposition_tables_size) default_value[i] = uci_hash_mb;
        else if (k.variable == &thinking_on_opponent_time) default_value[i] = uci_ponder;
        else default_value[i] = optionvalue(k);
    }
}

// The option lines: Hash, Ponder, every [Search] key and the [Evaluation]
// techniques that name their option, in the table's order.  A default from option.ini outside the range widens it.
void printid() {
    printf("id name Tarvo %s\n", VERSION);
    fputs("id author the Tarvo developers\n", stdout);
    for (int i = 0; i < option_key_count; i++) {
        const OptionKey& k = option_keys[i];
        const char* name = ucioptionname(k);
        if (name == nullptr) continue;
        const int v = default_value[i];
        if (k.type == OPTION_FLAG) {
            printf("option name %s type check default %s\n", name, v ? "true" : "false");
        } else {
            printf("option name %s type spin default %d min %d max %d\n", name, v, v < k.min ? v : k.min,
                   v > k.max ? v : k.max);
        }
    }
    fputs("uciok\n", stdout);
}

// The row of the UCI option `name` (any letter case), or nullptr.
const OptionKey* ucioption(const char* name) {
    for (int i = 0; i < option_key_count; i++) {
        const char* n = ucioptionname(option_keys[i]);
        if (n != nullptr && strcasecmp(n, name) == 0) return &option_keys[i];
    }
    return nullptr;
}

// "setoption name <id> [value <x>]"; names are compared without regard to
// case, as UCI asks.
void setoption(const char* args) {
    const char* p = args;
    char w[256];
    if (!nextword(&p, w, sizeof w) || strcmp(w, "name") != 0) {
        fputs("info string Malformed setoption: expected name\n", stdout);
        return;
    }
    char name[256] = "", value[256] = "";
    bool in_value = false;
    while (nextword(&p, w, sizeof w)) {
        if (!in_value && strcmp(w, "value") == 0) {
            in_value = true;
            continue;
        }
        char* dst = in_value ? value : name;
        if (dst[0] != 0 && strlen(dst) + 1 < sizeof name) strcat(dst, " ");
        if (strlen(dst) + strlen(w) < sizeof name) strcat(dst, w);
    }
    const OptionKey* k = ucioption(name);
    if (k == nullptr) {
        printf("info string Unknown option: %s\n", name);
        return;
    }
    // Hash and Ponder wait for "isready" or "ucinewgame"; the search's
    // parameters take effect at once (a line sent during a search waits for
    // its end).
    const char* shown = ucioptionname(*k);
    if (k->type == OPTION_FLAG) {
        int on;
        if (strcasecmp(value, "true") == 0) on = 1;
        else if (strcasecmp(value, "false") == 0) on = 0;
        else {
            printf("info string %s must be true or false: %s\n", shown, value);
            return;
        }
        if (k->variable == &thinking_on_opponent_time) wanted_ponder = on;
        else *static_cast<uint8_t*>(k->variable) = uint8_t(on);
    } else {
        const bool hash = k->variable == &transposition_tables_size;
        long long n;
        if (!integer(value, &n) || n < k->min || n > k->max) {
            printf("info string %s must be a number%s from %d to %d: %s\n", shown, hash ? " of MB" : "", k->min, k->max,
                   value);
            return;
        }
        if (hash) wanted_hash_mb = int(n);
        else *static_cast<int*>(k->variable) = int(n);
        // Scores kept by the evaluation cache were made with the old weight.
        if (k->section == SECTION_EVALUATION) clearcache();
    }
}

// The name of position t (0 = a8 .. 63 = h1) of the 64-square order.
const char* squarename(int t) {
    static char name[3];
    name[0] = char('a' + t % 8);
    name[1] = char('8' - t / 8);
    name[2] = 0;
    return name;
}

// "position startpos|fen <record> [moves <m1> ...]".  A malformed line, a
// refused record or a game longer than the engine keeps changes nothing;
// an illegal move ends the list there.  Castling rights and an en passant
// square the position cannot have are dropped, with an info string.
void position(const char* args) {
    const char* p = args;
    char w[256];
    nextword(&p, w, sizeof w);
    static char record[UCI_LINE];
    record[0] = 0;
    const char* moves = nullptr;
    if (strcmp(w, "startpos") == 0) {
        const char* q = p;
        if (nextword(&q, w, sizeof w)) {
            if (strcmp(w, "moves") != 0) {
                printf("info string Malformed position: expected moves after startpos, not %s\n", w);
                return;
            }
            moves = q;
        }
    } else if (strcmp(w, "fen") == 0) {
        // The record runs up to the word "moves" or the end of the line.
        const char* q = p;
        const char* record_end = p;
        while (nextword(&q, w, sizeof w)) {
            if (strcmp(w, "moves") == 0) {
                moves = q;
                break;
            }
            record_end = q;
        }
        const char* s = p;
        while (*s == ' ' || *s == '\t') ++s;
        if (record_end <= s) {
            fputs("info string Malformed position: fen without a record\n", stdout);
            return;
        }
        size_t n = size_t(record_end - s);
        memcpy(record, s, n);
        record[n] = 0;
    } else {
        printf("info string Malformed position: expected startpos or fen, not %s\n", w[0] ? w : "nothing");
        return;
    }

    // A game the history cannot hold is refused before anything changes:
    // a search of its first part would answer for another position.
    if (moves != nullptr) {
        int count = 0;
        for (const char* q = moves; nextword(&q, w, sizeof w);) count++;
        if (count > GAME_HISTORY_LIMIT) {
            printf("info string Game too long: %d moves, at most %d; position unchanged\n", count, GAME_HISTORY_LIMIT);
            return;
        }
    }
    if (record[0] != 0) {
        fen_warning_prefix = "info string ";
        const int accepted = setupguifen(record);
        fen_warning_prefix = "";
        if (!accepted) {
            printf("info string Illegal position (%s): %s\n", fen_error, record);
            return;
        }
        if (fen_dropped_castle != 0) {
            fputs("info string Castling rights without their king and rook dropped: ", stdout);
            for (int colour = WHITE; colour >= BLACK; colour--)
                for (const CastlingFacts& c : CASTLING[colour])
                    if (fen_dropped_castle & c.right) putchar(c.letter);
            putchar('\n');
        }
        if (fen_dropped_ep != 0)
            printf("info string En passant square %s dropped: no pawn has just passed it\n",
                   squarename(fen_dropped_ep));
    } else {
        setupinitial();
    }
    // A new position line: the tables are kept for the next move of the
    // same game ("ucinewgame" clears them).
    resetline();
    if (moves == nullptr) return;
    while (nextword(&moves, w, sizeof w)) {
        Move m = legalmove(w);
        if (m == 0) {
            printf("info string Illegal move in position: %s (it and the moves after it are ignored)\n", w);
            break;
        }
        ply = 0;
        checkcondition();
        makemove(m);
    }
    ply = 0;
}

// The search's look at the lines waiting, in arrival order, also while a
// finished infinite or ponder search waits: the lines that concern the
// search are acted on and taken, every other one waits for its end; the
// walk ends at the first "stop".  A waiting "quit" ends the search and the program.  1 when the search
// must end now.
int lookatinput() {
    if (quitwaiting()) {
        quit_requested = true;
        return 1;
    }
    for (const char* line; (line = inputlook()) != nullptr;) {
        const char* p = line;
        char w[16];
        nextword(&p, w, sizeof w);
        if (strcmp(w, "isready") == 0) {
            inputtake();
            fputs("readyok\n", stdout);
        } else if (strcmp(w, "stop") == 0) {
            inputtake();
            stop_requested = true;
            return 1;
        } else if (strcmp(w, "ponderhit") == 0) {
            inputtake();
            if (search_ponder) {
                // The opponent played the expected move: from now on the
                // search runs on the engine's own clock.
                search_ponder = false;
                startponderhit();
            }
        } else {
            inputkeep();
        }
    }
    return 0;
}

// The search's look at its input, asked at every node (installed as
// search_poll while the loop searches).  The input is read every 64
// nodes.  Once the first iteration is complete (the stop test holds the
// clock and the node limit until then, so that every "go" is answered
// with a searched move however small its limits), the end of the input
// ends the search too: nobody is left to send "stop".
int ucipoll() {
    if ((nodes & POLL_MASK) != 0) return 0;
    inputpoll();
    if (lookatinput()) return 1;
    return iteration_depth > 1 && inputended();
}

// What "go" asked for.
struct GoRequest {
    long long wtime = -1, btime = -1, winc = 0, binc = 0, movestogo = 0;
    long long movetime = -1, depth = 0, nodes = 0, mate = 0;
    bool infinite = false, ponder = false;
};

// Reads the words of "go"; false (after an info string) when one is
// malformed, the other words still read.  Limits below the smallest
// sensible one count as it: a negative time as none left, a movetime
// below 0 as 0 (move at once), a depth, node count or mate distance below
// 1 as 1.  The legal moves after "searchmoves" go to root_only.
bool readgo(const char* args, GoRequest* g) {
    const char* p = args;
    char w[256], v[256];
    bool wellformed = true;
    while (nextword(&p, w, sizeof w)) {
        long long* target = nullptr;
        long long least = 0;
        if (!strcmp(w, "wtime")) target = &g->wtime;
        else if (!strcmp(w, "btime")) target = &g->btime;
        else if (!strcmp(w, "winc")) target = &g->winc;
        else if (!strcmp(w, "binc")) target = &g->binc;
        else if (!strcmp(w, "movestogo")) target = &g->movestogo;
        else if (!strcmp(w, "movetime")) target = &g->movetime;
        else if (!strcmp(w, "depth")) target = &g->depth, least = 1;
        else if (!strcmp(w, "nodes")) target = &g->nodes, least = 1;
        else if (!strcmp(w, "mate")) target = &g->mate, least = 1;
        else if (!strcmp(w, "infinite")) {
            g->infinite = true;
            continue;
        } else if (!strcmp(w, "ponder")) {
            g->ponder = true;
            continue;
        } else if (!strcmp(w, "searchmoves")) {
            // The words after it that look like moves.
            int named = 0;
            for (const char* q = p; nextword(&q, v, sizeof v) && coordinate(v); p = q) {
                named++;
                const Move m = legalmove(v);
                if (m == 0) {
                    printf("info string Illegal move in searchmoves: %s (ignored)\n", v);
                    continue;
                }
                bool listed = false;
                for (int i = 0; i < root_only_count; i++) listed = listed || root_only[i] == m;
                if (!listed) root_only[root_only_count++] = m;
            }
            if (named > 0 && root_only_count == 0)
                fputs("info string No legal move in searchmoves: every move is searched\n", stdout);
            continue;
        } else {
            printf("info string Malformed go: unknown word %s\n", w);
            wellformed = false;
            continue;
        }
        long long value;
        if (!nextword(&p, v, sizeof v) || !integer(v, &value)) {
            printf("info string Malformed go: %s needs a number\n", w);
            wellformed = false;
            continue;
        }
        if (value < least) value = least;
        if (value > INT_MAX && target != &g->nodes) value = INT_MAX;
        *target = value;
    }
    return wellformed;
}

// The move to play, or 0: the search's own, else (when the clock or a
// stop ended it before an iteration completed) the best by the root list.
Move chosenmove(Move m) {
    if (m == 0 && root_count > 0) m = root_moves[0].move;
    return m;
}

// The reply the engine expects after m: the line's second move, when it is
// a legal move of the position after m (the line may end in a move copied
// from the transposition table).  0 when none.
Move expectedreply(Move m) {
    Move reply = prev_pv[0] == m ? prev_pv[1] : 0;
    if (reply == 0) return 0;
    ply = 0;
    checkcondition();
    if (!makemove(m)) {
        ply = 0;
        return 0;
    }
    checkcondition();
    genmoves();
    int found = 0;
    for (int i = move_end[ply - 1]; i < move_end[ply]; i++)
        if (move_stack[i].move == reply) found = 1;
    if (found) {
        if (makemove(reply)) unmakemove();
        else found = 0;
    }
    unmakemove();
    ply = 0;
    return found ? reply : 0;
}

}  // namespace

// Reads the words of "go" into the limits, and the time manager sets the
// search's limits from them.
int uciprepare(const char* args) {
    GoRequest g;
    root_only_count = 0;
    const bool wellformed = readgo(args, &g);

    // The GUI can stop any search, so one without a depth goes as deep as
    // the engine does.
    const bool white = side == WHITE;
    limits = NO_LIMITS;
    limits.depth = g.depth > 0 && g.depth < MAX_PLY ? int(g.depth) : MAX_PLY;
    limits.nodes = uint64_t(g.nodes);
    limits.movetime = int(g.movetime);
    limits.time = int(white ? g.wtime : g.btime);
    limits.otime = int(white ? g.btime : g.wtime);
    limits.inc = int(white ? g.winc : g.binc);
    limits.oinc = int(white ? g.binc : g.winc);
    limits.movestogo = int(g.movestogo);
    limits.infinite = g.infinite;
    limits.ponder = g.ponder;
    // A malformed go is still answered, and at once.
    if (!wellformed) limits.depth = 1;
    // A mate further away than the search's plies cannot be scored anyway.
    mate_goal = g.mate > MAX_PLY ? MAX_PLY : int(g.mate);
    search_infinite = g.infinite;
    search_ponder = g.ponder;
    stop_requested = false;
    quit_requested = false;
    setsearchlimits();
    return wellformed ? 1 : 0;
}

namespace {

// "go": sets the limits, searches, waits after an infinite or ponder search
// for "stop" or "ponderhit", and answers "bestmove" (unless "quit" came).
void go(const char* args) {
    const uint64_t go_key = hash_key;
    uciprepare(args);
    // The lines already waiting arrived during this search.
    inputrestart();

    Move m = 0;
    if (legalmoves() > 0) {
        search_poll = ucipoll;
        // Every go is answered with a searched move: the clock and the
        // node limit wait for the first iteration to complete.
        whole_first_iteration = 1;
        m = chosenmove(think(OUTPUT_UCI, 0));
        search_poll = nullptr;
        whole_first_iteration = 0;
    }
    // An infinite search, or a ponder search not yet hit, answers only when
    // told to.
    auto waiting = [] { return (search_infinite || search_ponder) && !stop_requested && !quit_requested; };
    while (waiting() && !lookatinput() && !inputended() && waiting()) inputblock();
    search_infinite = search_ponder = false;
    node_limit = 0;
    mate_goal = 0;
    root_only_count = 0;
    if (quit_requested) return;
    if (uci_bestmove_check != nullptr) uci_bestmove_check(m, go_key);
    if (m == 0) {
        fputs("bestmove 0000\n", stdout);
        return;
    }
    char best[8];
    snprintf(best, sizeof best, "%s", movetext(m));
    Move reply = expectedreply(m);
    if (reply != 0) printf("bestmove %s ponder %s\n", best, movetext(reply));
    else printf("bestmove %s\n", best);
}

}  // namespace

void ucistart() {
    fputs("\n", stdout);
    signal(SIGINT, SIG_IGN);
    setupinitial();
    resetsearch();
    pondering = 0;
    inputreset();
    // Defaults from option.ini: the table as start-up allocated it.
    uci_hash_mb = use_transposition && hash_table != nullptr
                      ? int((uint64_t(hash_buckets) * HASH_BUCKET_BYTES + 999999) / 1000000)
                      : 0;
    uci_ponder = thinking_on_opponent_time ? 1 : 0;
    takedefaults();
    wanted_hash_mb = uci_hash_mb;
    wanted_ponder = uci_ponder;
    printid();
}

int ucicommand(const char* line) {
    static const char* const words[] = {"uci",  "isready",   "ucinewgame", "setoption", "position", "go",
                                        "stop", "ponderhit", "quit",       "debug",     "register"};
    const char* p = line;
    char w[256];
    // An unknown word is skipped and the rest of the line read as a command.
    const char* first = nullptr;
    for (;;) {
        if (!nextword(&p, w, sizeof w)) {
            if (first != nullptr) printf("info string Unknown command: %s\n", first);
            return 0;
        }
        bool known = false;
        for (const char* k : words) known = known || strcmp(w, k) == 0;
        if (known) break;
        if (first == nullptr) {
            static char unknown[256];
            strcpy(unknown, w);
            first = unknown;
        }
    }
    if (!strcmp(w, "uci")) {
        printid();
    } else if (!strcmp(w, "isready")) {
        applyoptions();
        fputs("readyok\n", stdout);
    } else if (!strcmp(w, "ucinewgame")) {
        applyoptions();
        setupinitial();
        resetsearch();
    } else if (!strcmp(w, "setoption")) {
        setoption(p);
    } else if (!strcmp(w, "position")) {
        position(p);
    } else if (!strcmp(w, "go")) {
        go(p);
        if (quit_requested) return 1;
    } else if (!strcmp(w, "quit")) {
        return 1;
    }
    // "stop" and "ponderhit" without a search, "debug" and "register" are
    // ignored.
    return 0;
}

void uciloop() {
    ucistart();
    static char line[UCI_LINE];
    for (;;) {
        fflush(stdout);
        const char* next = inputnext();
        if (next == nullptr) {
            if (inputended()) break;
            inputblock();
            continue;
        }
        strcpy(line, next);
        if (ucicommand(line)) break;
    }
    fflush(stdout);
}
