// The UCI loop of the real engine over pipes, spoken to as a UCI GUI would:
// the handshake, searches under every kind of limit, "stop", "ponderhit"
// and "isready" while a search runs, and malformed lines.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "position/fen.h"
#include "position/notation.h"
#include "position/position.h"
#include "search/think.h"
#include "tests/support/legal_after.h"
#include "tests/support/live_engine.h"
#include "tests/support/support.h"

namespace {

// One "info depth ..." line taken apart.
struct Info {
    int depth = 0;
    std::string score;  // "cp 12" or "mate -3"
    uint64_t nodes = 0, nps = 0, time = 0;
    std::vector<std::string> pv;
};

// The line must be exactly "info depth D score cp|mate S nodes N nps N time
// T pv" and coordinate moves, each number as printf writes it.
bool parseinfo(const std::string& l, Info& info) {
    char kind[8] = "";
    int depth = 0, value = 0, used = 0;
    unsigned long long nodes = 0, nps = 0, time = 0;
    if (sscanf(l.c_str(), "info depth %d score %7s %d nodes %llu nps %llu time %llu pv%n", &depth, kind, &value, &nodes,
               &nps, &time, &used) != 6 ||
        used == 0 || depth < 0 || (strcmp(kind, "cp") != 0 && strcmp(kind, "mate") != 0))
        return false;
    char head[192];
    const int n = snprintf(head, sizeof head, "info depth %d score %s %d nodes %llu nps %llu time %llu pv", depth, kind,
                           value, nodes, nps, time);
    if (n != used || l.compare(0, size_t(used), head) != 0) return false;
    if (!splitmoves(l.substr(size_t(used)), info.pv)) return false;
    info.depth = depth;
    info.score = std::string(kind) + " " + std::to_string(value);
    info.nodes = nodes;
    info.nps = nps;
    info.time = time;
    return true;
}

// The words of a "bestmove" line: the move and the expected reply ("" when
// the line names none).
struct Best {
    std::string move, ponder;
};

Best parsebest(const std::string& l) {
    Best b;
    char m[16] = "", p[16] = "";
    int n = sscanf(l.c_str(), "bestmove %15s ponder %15s", m, p);
    b.move = n >= 1 ? m : "";
    b.ponder = n >= 2 ? p : "";
    return b;
}

class UciPipe : public EngineTest {
protected:
    LiveEngine e;
    std::string l;

    // Starts the engine and shakes hands; the lines up to "uciok" go to
    // `handshake`.
    void SetUp() override {
        e.start();
        e.send("uci\n");
        ASSERT_TRUE(e.until("uciok", l, 30, &handshake)) << "no uciok";
    }
    std::vector<std::string> handshake;

    // Reads up to the "bestmove" line; the info lines before it, parsed,
    // go to `infos` (any other line fails the test).
    Best bestmove(std::vector<Info>* infos = nullptr, double seconds = 60) {
        std::vector<std::string> before;
        EXPECT_TRUE(e.until("bestmove", l, seconds, &before)) << "no bestmove";
        for (const std::string& b : before) {
            Info info;
            EXPECT_TRUE(parseinfo(b, info)) << b;
            if (infos) infos->push_back(info);
        }
        return parsebest(l);
    }

    // Waits for an info line of at least `depth`: the search is under way.
    void searching(int depth) {
        Info info;
        do ASSERT_TRUE(e.line(l, 60)) << "no info line";
        while (!parseinfo(l, info) || info.depth < depth);
    }

    // No "bestmove" comes within `seconds` (info lines may).
    void nobestmove(double seconds) {
        std::string found;
        while (e.line(found, seconds)) ASSERT_NE(found.rfind("bestmove", 0), 0u) << "answered early: " << found;
    }
};

TEST_F(UciPipe, HandshakeAfterBannerAndConsole) {
    // The banner and the console come first, as at every start.
    ASSERT_GE(handshake.size(), 5u);
    bool banner = false;
    for (const std::string& h : handshake) banner = banner || h == "Tarvo 3.0 QZ chess engine";
    EXPECT_TRUE(banner);
    // Hash and Ponder, then the search's parameters with option.ini's values.
    const std::vector<std::string> expected = {
        "id name Tarvo 3.0 QZ",
        "id author the Tarvo developers",
        "option name Hash type spin default 128 min 0 max 2147",
        "option name Ponder type check default false",
        "option name aspiration_window type spin default 60 min 0 max 10000",
        "option name pessimistic_depth type spin default 1 min 0 max 128",
        "option name do_futility_pruning type check default true",
        "option name futility_margin type spin default 1488 min 0 max 20000",
        "option name ext_futility_margin type spin default 1688 min 0 max 20000",
        "option name do_beta_pruning type check default true",
        "option name time_manager type check default true",
        "option name draw_insufficient_material type check default true",
        "option name null_move type spin default 3 min 0 max 8",
        "option name late_move_reduction type spin default 50 min 0 max 400",
        "option name reverse_futility_margin type spin default 0 min 0 max 20000",
        "option name check_extension_limit type spin default 0 min 0 max 128",
        "option name see_pruning type check default true",
        "option name mop_up type spin default 10 min 0 max 1000",
        "option name king_on_queen_square type spin default 110 min 0 max 10000",
        "uciok",
    };
    ASSERT_GE(handshake.size(), expected.size());
    std::vector<std::string> block(handshake.end() - int(expected.size() - 1), handshake.end());
    block.push_back(l);
    EXPECT_EQ(block, expected);
    EXPECT_EQ(handshake[handshake.size() - expected.size()], "Tarvo> ");

    e.send("isready\n");
    ASSERT_TRUE(e.line(l, 30));
    EXPECT_EQ(l, "readyok");
    e.send("uci\n");
    std::vector<std::string> again;
    ASSERT_TRUE(e.until("uciok", l, 30, &again));
    EXPECT_EQ(again.size(), expected.size() - 1);
    e.send("quit\n");
    std::string rest;
    while (e.line(rest, 10)) EXPECT_EQ(rest.find("Bye"), std::string::npos);
    EXPECT_EQ(e.wait(30), 0);
}

// One info line per completed iteration, deepening by one; the bestmove is
// the last line's first move and the ponder move its second.
TEST_F(UciPipe, DepthLimitedSearchReportsEveryIteration) {
    e.send("position startpos moves e2e4 e7e5\ngo depth 5\n");
    std::vector<Info> infos;
    Best b = bestmove(&infos);
    ASSERT_EQ(infos.size(), 5u);
    for (size_t i = 0; i < infos.size(); i++) {
        EXPECT_EQ(infos[i].depth, int(i + 1));
        EXPECT_EQ(infos[i].score.rfind("cp ", 0), 0u);
        EXPECT_FALSE(infos[i].pv.empty());
        if (i > 0) {
            EXPECT_GE(infos[i].nodes, infos[i - 1].nodes);
        }
    }
    ASSERT_GE(infos.back().pv.size(), 2u);
    EXPECT_EQ(b.move, infos.back().pv[0]);
    EXPECT_EQ(b.ponder, infos.back().pv[1]);
    EXPECT_TRUE(legal_after(nullptr, {"e2e4", "e7e5"}, b.move));
    EXPECT_TRUE(legal_after(nullptr, {"e2e4", "e7e5", b.move}, b.ponder));

    // A node limit ends the search too.
    e.send("go nodes 3000\n");
    infos.clear();
    b = bestmove(&infos);
    EXPECT_TRUE(legal_after(nullptr, {"e2e4", "e7e5"}, b.move));
    for (const Info& i : infos) EXPECT_LE(i.nodes, 3000u);
}

// Mate distances in moves, positive when the side to move mates.
TEST_F(UciPipe, MateScoresInMoves) {
    struct Case {
        const char* fen;
        const char* score;
        const char* move;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "mate 1", "a1a8"},
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", "mate -1", "a8b8"},
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "mate 2", ""},
    };
    for (const Case& c : cases) {
        e.send(std::string("position fen ") + c.fen + "\ngo depth 6\n");
        std::vector<Info> infos;
        Best b = bestmove(&infos);
        ASSERT_FALSE(infos.empty()) << c.fen;
        EXPECT_EQ(infos.back().score, c.score) << c.fen;
        if (*c.move) {
            EXPECT_EQ(b.move, c.move) << c.fen;
        }
        EXPECT_TRUE(legal_after(c.fen, {}, b.move)) << c.fen;
    }
    // Without a legal move there is nothing to play.
    e.send("position fen R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1\ngo depth 3\n");
    ASSERT_TRUE(e.line(l, 30));
    EXPECT_EQ(l, "bestmove 0000");
}

// Clocks with and without a move count, for either side; the move comes
// within the budget's order of magnitude.
TEST_F(UciPipe, ClockControls) {
    struct Case {
        const char* moves;
        const char* go;
        uint64_t budget_ms;
    };
    const Case cases[] = {
        {"", "go wtime 2000 btime 2000 movestogo 3", 500},
        {"", "go wtime 9000 btime 100 winc 100 binc 100", 300},
        {" moves e2e4", "go wtime 100000 btime 1500 movestogo 2", 500},
        {" moves e2e4", "go wtime 1 btime 6000", 200},
        {"", "go movetime 300", 300},
    };
    for (const Case& c : cases) {
        e.send(std::string("position startpos") + c.moves + "\n" + c.go + "\n");
        std::vector<Info> infos;
        Best b = bestmove(&infos);
        std::vector<std::string> game;
        if (*c.moves) game.push_back("e2e4");
        EXPECT_TRUE(legal_after(nullptr, game, b.move)) << c.go << ": " << b.move;
        ASSERT_FALSE(infos.empty()) << c.go;
        // The last iteration completed before the search's clock ran out
        // (with room for a slow build's last 1024 nodes).
        EXPECT_LT(infos.back().time, c.budget_ms + 1000) << c.go;
    }
}

// "go infinite" answers only after "stop", also when its depth limit ended
// the search long before.
TEST_F(UciPipe, InfiniteWaitsForStop) {
    e.send("position startpos\ngo infinite\n");
    searching(3);
    nobestmove(0.5);
    e.send("stop\n");
    Best b = bestmove(nullptr, 10);
    EXPECT_TRUE(legal_after(nullptr, {}, b.move));

    e.send("go infinite depth 2\n");
    searching(2);
    nobestmove(0.5);
    e.send("isready\n");
    ASSERT_TRUE(e.line(l, 10));
    EXPECT_EQ(l, "readyok");
    e.send("stop\n");
    b = bestmove(nullptr, 10);
    EXPECT_TRUE(legal_after(nullptr, {}, b.move));
}

// A ponder search runs until "ponderhit" turns it into a search on the
// engine's clock, or until "stop".
TEST_F(UciPipe, PonderThenPonderhitOrStop) {
    e.send("position startpos moves e2e4 e7e5 g1f3\ngo ponder wtime 1000 btime 1000 movestogo 1\n");
    searching(3);
    nobestmove(0.8);  // longer than the budget: pondering has no clock
    e.send("ponderhit\n");
    Best b = bestmove(nullptr, 10);
    EXPECT_TRUE(legal_after(nullptr, {"e2e4", "e7e5", "g1f3"}, b.move));

    e.send("go ponder wtime 1000 btime 1000\n");
    searching(3);
    nobestmove(0.5);
    e.send("stop\n");
    b = bestmove(nullptr, 10);
    EXPECT_TRUE(legal_after(nullptr, {"e2e4", "e7e5", "g1f3"}, b.move));

    // A ponder search that reached its depth limit waits for the hit.
    e.send("go ponder depth 2 wtime 1000 btime 1000\n");
    searching(2);
    nobestmove(0.5);
    e.send("ponderhit\n");
    b = bestmove(nullptr, 10);
    EXPECT_TRUE(legal_after(nullptr, {"e2e4", "e7e5", "g1f3"}, b.move));
}

// During a search "isready" is answered at once, and other lines wait for
// its end, in order.
TEST_F(UciPipe, IsreadyDuringSearchOtherLinesWait) {
    e.send("position startpos\ngo infinite\n");
    searching(2);
    e.send("isready\n");
    Info info;
    do ASSERT_TRUE(e.line(l, 10)) << "no readyok";
    while (parseinfo(l, info));
    EXPECT_EQ(l, "readyok");

    e.send("position startpos moves e2e4\ngo depth 1\n");
    nobestmove(0.5);
    e.send("stop\n");
    Best b = bestmove(nullptr, 10);
    EXPECT_TRUE(legal_after(nullptr, {}, b.move)) << "the first search is of the initial position";
    b = bestmove(nullptr, 30);
    EXPECT_TRUE(legal_after(nullptr, {"e2e4"}, b.move)) << "then the waiting lines run";
}

// "quit" ends a running search and the program at once.
TEST_F(UciPipe, QuitDuringSearch) {
    e.send("position startpos\ngo infinite\n");
    searching(2);
    e.send("quit\n");
    std::string rest;
    while (e.line(rest, 10)) EXPECT_NE(rest.rfind("bestmove", 0), 0u);
    EXPECT_EQ(e.wait(10), 0);
}

// Malformed lines get an info string and change nothing: the position
// stays the one set before.
TEST_F(UciPipe, MalformedLinesChangeNothing) {
    struct Case {
        const char* line;
        const char* reply;
    };
    const Case cases[] = {
        {"position", "info string Malformed position: expected startpos or fen, not nothing"},
        {"position middlegame", "info string Malformed position: expected startpos or fen, not middlegame"},
        {"position fen", "info string Malformed position: fen without a record"},
        {"position fen moves e2e4", "info string Malformed position: fen without a record"},
        {"position fen 8/8/8 w - - 0 1", "info string Illegal position (no white king): 8/8/8 w - - 0 1"},
        {"position startpos e2e4", "info string Malformed position: expected moves after startpos, not e2e4"},
        {"setoption name Hash value lots", "info string Hash must be a number of MB from 0 to 2147: lots"},
        {"setoption name Hash value 3000", "info string Hash must be a number of MB from 0 to 2147: 3000"},
        {"setoption name Ponder value maybe", "info string Ponder must be true or false: maybe"},
        {"setoption name Colour value red", "info string Unknown option: Colour"},
        {"setoption Hash 16", "info string Malformed setoption: expected name"},
        {"frobnicate", "info string Unknown command: frobnicate"},
        {"e2e4", "info string Unknown command: e2e4"},
    };
    e.send("position startpos moves e2e4\n");
    for (const Case& c : cases) {
        e.send(std::string(c.line) + "\nisready\n");
        std::vector<std::string> replies;
        ASSERT_TRUE(e.until("readyok", l, 30, &replies)) << c.line;
        EXPECT_EQ(replies, std::vector<std::string>{c.reply}) << c.line;
    }
    // A line longer than the loop's buffer is dropped whole.
    e.send("position startpos moves" + std::string(40000, ' ') + "e2e4 e7e5\nisready\n");
    std::vector<std::string> replies;
    ASSERT_TRUE(e.until("readyok", l, 30, &replies));
    EXPECT_EQ(replies, std::vector<std::string>{"info string Line too long, ignored"});

    // An unknown word before a command is skipped.
    e.send("please isready\n");
    ASSERT_TRUE(e.line(l, 30));
    EXPECT_EQ(l, "readyok");

    e.send("go depth 1\n");
    Best b = bestmove();
    EXPECT_TRUE(legal_after(nullptr, {"e2e4"}, b.move)) << "the position after e2e4 stays";
}

// An illegal move in the list ends it there: the moves before it stand.
TEST_F(UciPipe, IllegalMoveEndsTheList) {
    e.send("position startpos moves e2e4 e7e5 e1e3 g1f3\n");
    ASSERT_TRUE(e.line(l, 30));
    EXPECT_EQ(l, "info string Illegal move in position: e1e3 (it and the moves after it are ignored)");
    e.send("go depth 1\n");
    Best b = bestmove();
    EXPECT_TRUE(legal_after(nullptr, {"e2e4", "e7e5"}, b.move));

    e.send("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1 e8e7 f1f8 xyz\n");
    ASSERT_TRUE(e.line(l, 30));
    EXPECT_EQ(l, "info string Illegal move in position: xyz (it and the moves after it are ignored)");
    e.send("go depth 1\n");
    b = bestmove();
    EXPECT_TRUE(legal_after("4k3/8/8/8/8/8/8/4K2R w K - 0 1", {"e1g1", "e8e7", "f1f8"}, b.move));
}

}  // namespace
