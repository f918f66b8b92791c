// Shared helpers of the test suites.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "position/position.h"

// Reads the shipped option.ini and the fixed zobrist.dat from the test
// directory and builds the tables, once per process; with `with_tables`
// also allocates the transposition table and the evaluation cache as the
// options ask (the first call decides: asking for the tables after a start
// without them aborts).  The working directory becomes the test directory.
void engine_init(bool with_tables = false);

// Base of the tests that need the engine started (options, keys, tables).
class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { engine_init(); }
};

// Square from its name, e.g. sq("e4").
constexpr int sq(const char* name) { return make_square(name[0] - 'a', name[1] - '0'); }

// Result of running the real binary with a given standard input.
struct EngineRun {
    std::string out;  // everything written to standard output
    int status;       // exit status, or 128 + signal
};

// Runs the tarvo binary in `dir` (the test directory when empty) with
// `input` on its standard input and returns its output.  Gives up after
// `timeout_s` seconds (the engine is then killed and status is 128 + 9).
EngineRun run_engine(const std::string& input, const std::string& dir = "", int timeout_s = 60);

// Starts the tarvo binary in `dir` (the test directory when empty) with
// pipes on its standard input and output; returns its process id.
pid_t spawn_engine(const std::string& dir, int* to_engine, int* from_engine);

// A fresh empty directory under the test directory, of this process alone
// and removed when it ends; copies option.ini and zobrist.dat into it when
// asked.
std::string make_work_dir(const std::string& name, bool with_options, bool with_keys);

// Rewrites the value of the line `key=...` of the option file in `dir` as
// `to`, whatever it was; false when the file has no such line.
bool set_option_value(const std::string& dir, const std::string& key, const std::string& to);

// True when `w` is a move in coordinate notation: from- and to-square, and
// a promotion piece when there is one (e2e4, e7e8q).
bool coordinatemove(const std::string& w);

// The moves of `text`, a run of words each after one space (" e2e4 e7e5"),
// into `moves`; false when the text is not such a run or a word is not a
// move in coordinate notation (e2e4, e7e8q).  The empty text has no moves.
bool splitmoves(const std::string& text, std::vector<std::string>& moves);

// Whole content of a file ("" when missing).
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

// The position as a running engine process holds it, read from its memory
// (the game history's keys included); and which colour it plays.
struct EngineState {
    BoardCell board[256];
    int side;
    uint64_t hash_key;
    int fifty_count;
    int history_len;
    uint8_t castle_rights;
    uint8_t ep_square;
    int engine_side;
    std::vector<uint64_t> keys;  // undo_stack[i].key for i < history_len
};

// Reads the state of the engine process `pid` (started from TARVO_BINARY);
// false with `error` set when it cannot be read.  The engine must be idle.
bool read_engine_state(pid_t pid, EngineState& state, std::string& error);
