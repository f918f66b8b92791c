// Command sequences recorded from real GUIs (xboard, GNOME Chess, PyChess:
// tests/fixtures/gui/*.txt, "> " lines sent by the GUI, "< " lines the
// engine answered), replayed through the real engine over pipes.  After
// every line the engine's position, key, fifty-move count and game history
// are read out of the process and compared with a position rebuilt from
// scratch out of the move list the transcript implies.
//
// The replay caps the search depth at 3 (an "sd 3" after every xboard, new
// and setboard line) so that it runs in seconds.  The engine's moves may
// then differ from the recorded ones; a recorded user move that is no
// longer legal is replaced by the first legal move, and once that has
// happened the recorded move and result counts are no longer compared.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/parsemove.h"
#include "board/setup.h"
#include "board/tables.h"
#include "board/zobrist.h"
#include "position/fen.h"
#include "position/notation.h"
#include "position/position.h"
#include "search/think.h"
#include "tests/support/support.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string FIXTURES = std::string(TARVO_SOURCE_DIR) + "/tests/fixtures/gui";

std::vector<std::string> fixture_names() {
    std::vector<std::string> names;
    if (DIR* d = opendir(FIXTURES.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && n.substr(n.size() - 4) == ".txt") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> lines_of_file(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(path));
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l[0] != '#') lines.push_back(l);
    return lines;
}

std::string first_word(const std::string& line) {
    std::istringstream in(line);
    std::string w;
    in >> w;
    return w;
}

bool is_result(const std::string& l) {
    return l.rfind("1-0 {", 0) == 0 || l.rfind("0-1 {", 0) == 0 || l.rfind("1/2-1/2 {", 0) == 0;
}

bool looks_like_move(const std::string& l) { return coordinatemove(l); }

// The game as the GUI sees it: a start record and what happened since.
// Rebuilt from scratch for every comparison (set-up and makemove only,
// never unmakemove), so that a take-back in the engine is checked against
// a position that never saw the moves taken back.
struct Model {
    struct Op {
        bool side_change;  // "white"/"black", else a move
        std::string move;
        int side;
    };
    std::string record;  // "" for the initial position
    std::vector<Op> ops;

    void rebuild() const {
        if (record.empty()) setupinitial();
        else EXPECT_TRUE(setupgamefen(record.c_str())) << record;
        resetsearch();
        for (const Op& op : ops) {
            if (op.side_change) {
                // What the engine does on "white" and "black".
                if (side != op.side) {
                    hash_key ^= zobrist_side ^ zobrist_ep[square_index[ep_square]] ^ zobrist_ep[0];
                    ep_square = 0;
                }
                side = op.side;
                xside = op.side ^ 1;
                continue;
            }
            Move m = parsemove(op.move.c_str());
            ply = 0;
            checkcondition();
            ASSERT_TRUE(m != 0 && makemove(m)) << op.move;
        }
        ply = 0;
    }

    // The legal moves of the current position, in generation order.
    std::vector<std::string> legal() const {
        rebuild();
        std::vector<std::string> out;
        ply = 0;
        genmoves();
        checkcondition();
        std::vector<Move> list;
        for (int i = move_end[-1]; i < move_end[0]; ++i) list.push_back(move_stack[i].move);
        for (Move m : list) {
            if (board[move_to(m)].piece == KING) continue;
            ply = 0;
            if (makemove(m)) {
                out.push_back(movetext(m));
                unmakemove();
            }
        }
        return out;
    }

    bool islegal(const std::string& text) const {
        std::vector<std::string> l = legal();
        return std::find(l.begin(), l.end(), text) != l.end();
    }

    void move(const std::string& text) { ops.push_back({false, text, 0}); }

    // Takes back n moves; false (nothing changed) when there are fewer.
    bool takeback(int n) {
        int moves = 0;
        for (const Op& op : ops) moves += !op.side_change;
        if (moves < n) return false;
        for (int i = 0; i < n; i++) {
            while (ops.back().side_change) ops.pop_back();
            ops.pop_back();
        }
        return true;
    }
};

struct Engine {
    pid_t pid = -1;
    int to = -1, from = -1;
    std::string pending;

    void send(const std::string& line) {
        std::string t = line + "\n";
        ASSERT_EQ(write(to, t.data(), t.size()), ssize_t(t.size()));
    }

    // Lines up to (not including) the line `until`; false on timeout.
    bool lines_until(const std::string& until, std::vector<std::string>& out, double seconds) {
        auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                std::string l = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                if (l == until) return true;
                out.push_back(l);
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{from, POLLIN, 0};
            if (poll(&p, 1, int(left)) <= 0) continue;
            char buf[4096];
            ssize_t r = read(from, buf, sizeof buf);
            if (r <= 0) return false;
            pending.append(buf, size_t(r));
        }
    }
};

// Compares the engine's position with the model's; returns a description
// of the first difference, "" when they agree.
std::string difference(const EngineState& e) {
    for (int s = 0; s < 256; s++) {
        if (!playable(s)) continue;
        if (e.board[s].piece != board[s].piece || e.board[s].colour != board[s].colour)
            return "square " + std::string(1, char('a' + file_of(s))) + char('0' + rank_of(s)) + ": engine has piece " +
                   std::to_string(e.board[s].piece) + " colour " + std::to_string(e.board[s].colour) + ", expected " +
                   std::to_string(board[s].piece) + " colour " + std::to_string(board[s].colour);
    }
    if (e.side != side) return "side to move " + std::to_string(e.side) + ", expected " + std::to_string(side);
    if (e.castle_rights != castle_rights) return "castling rights differ";
    if (e.ep_square != ep_square) return "en passant square differs";
    if (e.hash_key != hash_key) return "key differs";
    if (e.fifty_count != fifty_count)
        return "fifty-move count " + std::to_string(e.fifty_count) + ", expected " + std::to_string(fifty_count);
    if (e.history_len != history_len)
        return "game history of " + std::to_string(e.history_len) + " moves, expected " + std::to_string(history_len);
    for (int i = 0; i < history_len; i++)
        if (e.keys[size_t(i)] != undo_stack[i].key) return "history key " + std::to_string(i) + " differs";
    return "";
}

class GuiReplay : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { engine_init(); }
};

// The transcript on its own: every recorded move, the GUI's and the
// engine's, is legal in the game the transcript implies, and every result
// line the engine printed is the position's result.
TEST_P(GuiReplay, RecordedGameIsConsistent) {
    const std::vector<std::string> lines = lines_of_file(FIXTURES + "/" + GetParam());
    ASSERT_FALSE(lines.empty());
    Model model;
    bool in_sync = true;
    for (const std::string& l : lines) {
        const std::string text = l.substr(2);
        const std::string word = first_word(text);
        if (l[0] == '<') {
            if (text.rfind("move ", 0) == 0) {
                if (!model.islegal(text.substr(5))) in_sync = false;
                if (in_sync) model.move(text.substr(5));
            }
            continue;
        }
        if (word == "new") {
            model = Model();
            in_sync = true;
        } else if (word == "setboard") {
            model = Model();
            model.record = text.substr(9);
        } else if (word == "undo" || word == "remove") {
            if (in_sync) {
                EXPECT_TRUE(model.takeback(word == "undo" ? 1 : 2)) << GetParam() << ": " << text;
            }
        } else if (looks_like_move(text) && in_sync) {
            EXPECT_TRUE(model.islegal(text)) << GetParam() << ": " << text;
            model.move(text);
        }
    }
    // GNOME Chess sends no set-up position (gnome-chess-setup.txt): the
    // engine plays the initial position, consistently with what it was told.
    EXPECT_TRUE(in_sync) << GetParam();
    if (GetParam() == "xboard-fairymax-game.txt") {
        // The game went on to a normal end: White, to move, is mated.
        EXPECT_TRUE(model.legal().empty());
        model.rebuild();
        EXPECT_EQ(side, WHITE);
        EXPECT_TRUE(kingattacked(WHITE));
    }
}

TEST_P(GuiReplay, EngineFollowsTheGameAfterEveryLine) {
    const std::vector<std::string> lines = lines_of_file(FIXTURES + "/" + GetParam());
    Engine engine;
    engine.pid = spawn_engine("", &engine.to, &engine.from);
    Model model;
    int recorded_moves = 0, replayed_moves = 0, substituted = 0, pings = 0;
    std::vector<std::string> recorded_results, replayed_results;
    EngineState state;
    std::string error;

    for (const std::string& l : lines) {
        std::string text = l.substr(2);
        if (l[0] == '<') {
            if (text.rfind("move ", 0) == 0) ++recorded_moves;
            if (is_result(text)) recorded_results.push_back(text);
            continue;
        }
        const std::string word = first_word(text);
        if (word == "quit") continue;
        if (looks_like_move(text) && !model.islegal(text)) {
            // The replayed game has left the recorded one.
            std::vector<std::string> legal = model.legal();
            if (legal.empty()) continue;
            text = legal[0];
            ++substituted;
        }
        engine.send(text);
        if (word == "xboard" || word == "new" || word == "setboard") engine.send("sd 3");
        const std::string ping = "ping " + std::to_string(++pings);
        engine.send(ping);
        std::vector<std::string> out;
        ASSERT_TRUE(engine.lines_until("pong " + std::to_string(pings), out, 60))
            << GetParam() << ": no answer to " << ping << " after " << text;

        // What the line itself does to the game.
        bool refused = false;
        if (word == "new") {
            model = Model();
        } else if (word == "setboard") {
            Model next;
            next.record = text.substr(9);
            setupinitial();
            if (setupgamefen(next.record.c_str())) model = next;
            else refused = true;
        } else if (word == "undo" || word == "remove") {
            refused = !model.takeback(word == "undo" ? 1 : 2);
        } else if (word == "white" || word == "black") {
            model.ops.push_back({true, "", word == "white" ? WHITE : BLACK});
        } else if (looks_like_move(text)) {
            model.move(text);
        }

        // What the engine answered: its move, result lines, nothing else
        // that GUIs would show as an error.
        bool errors = false;
        for (const std::string& o : out) {
            if (o.rfind("move ", 0) == 0) {
                const std::string m = o.substr(5);
                EXPECT_TRUE(model.islegal(m)) << GetParam() << ": engine played " << m << " after " << text;
                model.move(m);
                ++replayed_moves;
            }
            if (is_result(o)) replayed_results.push_back(o);
            if (o.rfind("Error", 0) == 0 || o.rfind("Illegal", 0) == 0 || o.rfind("tellusererror", 0) == 0)
                errors = true;
        }
        EXPECT_EQ(errors, refused) << GetParam() << ": after " << text << ": " << (out.empty() ? "" : out.back());

        ASSERT_TRUE(read_engine_state(engine.pid, state, error)) << error;
        model.rebuild();
        EXPECT_EQ(difference(state), "") << GetParam() << ": after " << text;
    }

    if (substituted == 0) {
        EXPECT_EQ(replayed_moves, recorded_moves) << GetParam();
        EXPECT_EQ(replayed_results, recorded_results) << GetParam();
    }
    engine.send("quit");
    close(engine.to);
    int status = 0;
    waitpid(engine.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(engine.from);
}

INSTANTIATE_TEST_SUITE_P(Transcripts, GuiReplay, ::testing::ValuesIn(fixture_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param.substr(0, info.param.size() - 4);
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
