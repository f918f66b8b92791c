// What a UCI GUI leans on, one transcript per case, through the real engine
// over pipes: every "go" answered, every line kept while a search runs,
// input that never blocks the clock, "go mate" and "searchmoves", scores
// inside the mate range, impossible positions refused or mended, FEN
// complaints as info strings, a game too long refused whole, and an
// overlong line never run in part.
//
// A transcript is a list of steps:
//   "> text"   sends text and a newline, "~ text" sends it without one;
//              in both, {NUL} stands for a NUL byte and {N*text} for N
//              copies of text;
//   "& s"      waits s seconds;
//   "<[s] p"   the next line matches the glob p (within s seconds, 30 when
//              not given); "info depth" lines are skipped unless p is one;
//   "<< p"     lines are skipped until one matches p;
//   "< bestmove [m1|m2...] [in <position>]": the next line is a bestmove
//              (with a ponder move or not) legal in the position named
//              ("startpos ..." or "fen ..."; by default the one of the
//              last "> position" step), and one of the moves listed;
//   "{N}step"  the step N times.
// Each transcript ends with "isready" answered by "readyok", so that no
// line is left unaccounted for.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/legal_after.h"
#include "tests/support/live_engine.h"
#include "tests/support/support.h"

namespace {

struct Transcript {
    const char* name;
    std::vector<std::string> steps;
};

// The text of a send step with {NUL} and {N*text} expanded (text may hold
// more of them).
std::string expand(const std::string& t) {
    std::string out;
    for (size_t i = 0; i < t.size();) {
        if (t.compare(i, 5, "{NUL}") == 0) {
            out += '\0';
            i += 5;
            continue;
        }
        const size_t star = t.find('*', i);
        if (t[i] == '{' && star != std::string::npos) {
            size_t close = star + 1;
            for (int depth = 1; depth > 0; close++) depth += t[close] == '{' ? 1 : t[close] == '}' ? -1 : 0;
            const std::string inner = expand(t.substr(star + 1, close - star - 2));
            for (int k = std::stoi(t.substr(i + 1, star - i - 1)); k > 0; k--) out += inner;
            i = close;
            continue;
        }
        out += t[i++];
    }
    return out;
}

// True when `move` is legal in the position named by the words of a
// "position" command without the word itself.
bool legal_in(const std::string& where, const std::string& move) {
    std::istringstream in(where);
    std::string w, fen;
    in >> w;
    if (w == "fen") {
        while (in >> w && w != "moves") fen += (fen.empty() ? "" : " ") + w;
    } else if (!(in >> w)) {
        w = "";
    }
    std::vector<std::string> moves;
    if (w == "moves")
        while (in >> w) moves.push_back(w);
    return legal_after(fen.empty() ? nullptr : fen.c_str(), moves, move);
}

void PrintTo(const Transcript& t, std::ostream* os) { *os << t.name; }

class UciTranscript : public EngineTest, public ::testing::WithParamInterface<Transcript> {};

TEST_P(UciTranscript, Runs) {
    LiveEngine e;
    e.start();
    std::string l;
    e.send("uci\n");
    ASSERT_TRUE(e.until("uciok", l, 30));
    std::string where = "startpos";  // the last position sent
    std::vector<std::string> steps;
    for (const std::string& s : GetParam().steps) {
        const size_t close = s.find('}');
        const int n = s[0] == '{' ? std::stoi(s.substr(1, close - 1)) : 1;
        for (int k = 0; k < n; k++) steps.push_back(s[0] == '{' ? s.substr(close + 1) : s);
    }
    steps.push_back("> isready");
    steps.push_back("< readyok");
    for (const std::string& step : steps) {
        SCOPED_TRACE(step.substr(0, 120));
        const char kind = step[0];
        if (kind == '>' || kind == '~') {
            const std::string text = expand(step.substr(2));
            if (text.rfind("position ", 0) == 0 && text.find('\n') == std::string::npos) where = text.substr(9);
            ASSERT_TRUE(e.send(kind == '>' ? text + "\n" : text));
        } else if (kind == '&') {
            usleep(useconds_t(std::stod(step.substr(2)) * 1e6));
        } else if (step.rfind("<< ", 0) == 0) {
            const std::string p = step.substr(3);
            do ASSERT_TRUE(e.line(l, 30)) << "no line matching " << p;
            while (fnmatch(p.c_str(), l.c_str(), 0) != 0);
        } else {
            const size_t space = step.find(' ');
            const double seconds = space > 1 ? std::stod(step.substr(1, space - 1)) : 30;
            const std::string p = step.substr(space + 1);
            const auto start = std::chrono::steady_clock::now();
            do {
                const double left =
                    seconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                ASSERT_TRUE(left > 0 && e.line(l, left)) << "nothing within " << seconds << " s for " << p;
            } while (l.rfind("info depth", 0) == 0 && p.rfind("info depth", 0) != 0);
            if (p.rfind("bestmove", 0) != 0) {
                EXPECT_EQ(fnmatch(p.c_str(), l.c_str(), 0), 0) << l.substr(0, 200);
                continue;
            }
            // A bestmove: legal where its go searched, one of those listed.
            std::istringstream words(p.substr(8)), got(l);
            std::string listed, in, w, move;
            if (words >> w && w != "in") listed = "|" + w + "|", words >> w;
            std::string position = where;
            if (w == "in") std::getline(words >> std::ws, position);
            got >> w >> move;
            ASSERT_EQ(w, "bestmove") << l;
            EXPECT_TRUE(legal_in(position, move)) << l << " in " << position;
            if (!listed.empty()) {
                EXPECT_NE(listed.find("|" + move + "|"), std::string::npos) << l;
            }
        }
    }
    EXPECT_EQ(e.finish(), 0);
}

const Transcript TRANSCRIPTS[] = {
    // Limits below the smallest sensible one still search one ply, and a
    // malformed go is answered at once.
    {"LimitsBelowTheSmallest",
     {"> position startpos moves e2e4", "> go movetime -1", "< bestmove", "> go depth 0", "< bestmove", "> go nodes 0",
      "< bestmove", "> go depth x", "< info string Malformed go: depth needs a number", "< bestmove"}},
    // Forty lines sent during one search wait their turn, in order.
    {"EveryLineKeptDuringASearch",
     {"> position startpos", "> go infinite", "<< info depth 2 *",
      "> {20*position startpos moves e2e4\ngo depth 1\n}stop", "< bestmove in startpos",
      "{20}< bestmove in startpos moves e2e4"}},
    // Beyond 4 MB of waiting lines the rest is refused, but "stop" still
    // gets through and the lines kept run.
    {"AbsurdAmountRefused",
     {"> position startpos", "> go infinite", "<< info depth 2 *", "> {150*position startpos moves{30000* }e2e4\n}stop",
      "< info string Too many lines waiting; ignored: position startpos moves *", "<< bestmove *", "> go depth 1",
      "< bestmove in startpos moves e2e4"}},
    // A line without its newline does not hold up the clock.
    {"PartialLineDuringATimedSearch",
     {"> position startpos", "> go movetime 300", "~ isre", "<2 bestmove", "& 1", "> ady", "< readyok"}},
    // A mate in two ends the search by itself; searchmoves limits the root.
    {"MateAndSearchmoves",
     {"> position fen k7/8/2K5/8/8/8/8/7R w - - 0 1", "> go mate 2", "<< info depth * score mate 2 *", "< bestmove",
      "> position startpos", "> go depth 3 searchmoves a2a3 b1c3 e2e5",
      "< info string Illegal move in searchmoves: e2e5 (ignored)", "< bestmove a2a3|b1c3"}},
    // Seven queens are worth more than a mate; their score stays in pawns.
    {"SevenQueensScoreInPawns",
     {"> position fen 7k/8/8/3Q4/QQQ5/QQ6/Q7/K7 w - - 0 1", "> go depth 1", "< info depth 1 score cp *", "< bestmove",
      "> position fen 7k/8/8/3Q4/QQQ5/QQ6/Q7/K7 b - - 0 1", "> go depth 2", "< info depth 1 score cp -*",
      "< info depth 2 score cp -*", "< bestmove"}},
    // Positions no game reaches are refused; rights and en passant squares
    // the position cannot have are dropped.
    {"ImpossiblePositions",
     {"> position startpos moves e2e4", "> position fen 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",
      "< info string Illegal position (black king in check with white to move): 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",
      "> position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
      "< info string Illegal position (white pawn on the first or last rank): P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
      "> go depth 1", "< bestmove in startpos moves e2e4", "> position fen 4k3/8/8/8/8/8/8/4K2R w KQkq d6 0 1",
      "< info string Castling rights without their king and rook dropped: Qkq",
      "< info string En passant square d6 dropped: no pawn has just passed it", "> go depth 1", "< bestmove",
      "> position fen rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3 moves e5d6", "> go depth 1",
      "< bestmove"}},
    // The reader's complaints go out as info strings.
    {"FenComplaintsAsInfoStrings",
     {"> position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1",
      "< info string Bad color in FEN/EPD record.  Choosing white as default.",
      "> position fen 4k3/8/8/8/8/8/8/4K3 w KX e3 0 1", "< info string Non king/queen symbol (X)=88 in castle rights.",
      "< info string Bad en passant square", "< info string Castling rights without their king and rook dropped: K",
      "< info string En passant square e3 dropped: no pawn has just passed it", "> go depth 1", "< bestmove"}},
    // A game longer than the history is refused whole.
    {"GameTooLong",
     {"> position startpos moves e2e4", "> position startpos moves {1024*g1f3 g8f6 f3g1 f6g8 }g1f3",
      "< info string Game too long: 4097 moves, at most 4096; position unchanged", "> go depth 1",
      "< bestmove in startpos moves e2e4"}},
    // No part of a line over the limit runs, a NUL in it or not.
    {"OverlongLineNeverRuns",
     {"> position startpos moves e2e4", "> x{NUL}{32765* }go depth 1", "< info string Line too long, ignored",
      "> go{NUL} depth 1 {40000*x}", "< info string Line too long, ignored", "> isready{NUL}go depth 1", "< readyok"}},
};

INSTANTIATE_TEST_SUITE_P(Gui, UciTranscript, ::testing::ValuesIn(TRANSCRIPTS),
                         [](const ::testing::TestParamInfo<Transcript>& i) { return std::string(i.param.name); });

}  // namespace
