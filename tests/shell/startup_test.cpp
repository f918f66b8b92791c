// Start-up, console and shutdown of the real binary, over pipes.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/startup_texts.h"
#include "tests/support/support.h"

namespace {

// Runs the real binary on scripted input and checks its output and exit status. The expected text
// is mostly assembled from the start-up lines, BANNER, PROMPT and BYE and compared whole, so an
// extra or missing prompt fails the test. Tests that need other files than the shipped ones run
// the binary in a work directory of their own.
TEST(Startup, QuitAtTheFirstPrompt) {
    EngineRun r = run_engine("quit\n");
    EXPECT_EQ(r.out, "Initialization, please wait\nLoad option file...done\n" + BANNER + PROMPT + BYE);
    EXPECT_EQ(r.status, 0);
}

TEST(Startup, WithoutOptionFile) {
    // Copies the keys but no option.ini; the engine must report that, go on and still exit with 0.
    std::string dir = make_work_dir("no-options", false, true);
    EngineRun r = run_engine("quit\n", dir);
    EXPECT_EQ(r.out,
              "Initialization, please wait\nLoad option file...cannot open option file.\n" + BANNER + PROMPT + BYE);
    EXPECT_EQ(r.status, 0);
}

TEST(Startup, VerboseShowsEveryStepInOrder) {
    std::string dir = make_work_dir("verbose", false, false);
    write_file(dir + "/option.ini",
               "[General]\nverbose=1\nuse_transposition=1\ntransposition_tables_size=1\n"
               "use_evaluation_cache=1\nevaluation_cache_size=1000\n[Evaluation]\npawn=100\n");
    // No zobrist.dat yet: it is built, then read back by the second run.
    const std::string built =
        "Initialization, please wait\n"
        "Load option file...done\n"
        "Init Zobrist number...building...done\n"
        "Init Data and Bitboard stuff...done\n"
        "Requested 1000000 bytes; allocated 16666 items of 60 bytes (999960 bytes)\n"
        "Eval cache size is not a power of two; 1024 is near your request and it is a power of two\n"
        "Allocated 8192 bytes for evaluation cache\n";
    // The numbers follow from the options: 1000000 / 60 gives 16666 whole items, and 16666 * 60 =
    // 999960 bytes. The 1000 cache entries become 1024, which at 8 bytes each makes 8192.
    EngineRun first = run_engine("quit\n", dir);
    EXPECT_EQ(first.out, built + BANNER + PROMPT + BYE);
    // Checked between the runs, so that the second one is known to start from a complete file.
    EXPECT_EQ(read_file(dir + "/zobrist.dat").size(), 8192u);

    std::string read_back = built;
    // 11 is the length of "building...", the only text that goes when the keys are read from the
    // file; "Init Zobrist number...done" remains.
    read_back.replace(read_back.find("building..."), 11, "");
    EngineRun second = run_engine("quit\n", dir);
    EXPECT_EQ(second.out, read_back + BANNER + PROMPT + BYE);
}

TEST(Console, UnknownWordsAreIgnoredOneAtATime) {
    // Quit, QUIT, xboard2 and e2e4 are no commands; the prompt comes back for each.
    EngineRun r = run_engine("Quit QUIT\nxboard2 e2e4\nquit\n");
    std::string expected = "Initialization, please wait\nLoad option file...done\n" + BANNER;
    // One prompt at the start and one after each of the four ignored words; the fifth is the one
    // that "quit" answers.
    for (int i = 0; i < 5; i++) expected += PROMPT;
    EXPECT_EQ(r.out, expected + BYE);
    EXPECT_EQ(r.status, 0);
}

TEST(Console, EndOfInputEndsAsQuitDoes) {
    // With empty input run_engine closes the pipe at once, so the first read meets the end of
    // input.
    EngineRun r = run_engine("");
    EXPECT_EQ(r.out, "Initialization, please wait\nLoad option file...done\n" + BANNER + PROMPT + BYE);
    EXPECT_EQ(r.status, 0);
}

TEST(Console, OverlongWordMatchesNothing) {
    // A word longer than the buffer is dropped whole: its tail "quit" is no command.
    EngineRun r = run_engine(std::string(300, 'x') + "quit\n");
    // One prompt at the start and one after the dropped word. BYE then comes from the end of
    // input, not from a "quit".
    std::string expected = "Initialization, please wait\nLoad option file...done\n" + BANNER + PROMPT + PROMPT;
    EXPECT_EQ(r.out, expected + BYE);
}

TEST(Console, TestEntersTestingModeAndComesBack) {
    EngineRun r = run_engine("foo test\nquit\nquit\n");
    size_t testing = r.out.find("============\nTESTING MODE\n============\n");
    ASSERT_NE(testing, std::string::npos);
    // "foo" was ignored first, with a prompt of its own.
    EXPECT_NE(r.out.rfind(PROMPT + PROMPT, testing), std::string::npos);
    // The first "quit" only leaves the testing mode, so the console must prompt once more before
    // the second one ends the program.
    EXPECT_EQ(r.out.substr(r.out.size() - (PROMPT + BYE).size()), PROMPT + BYE);
    EXPECT_EQ(r.status, 0);
}

TEST(Console, XboardHandsOverForGood) {
    EngineRun r = run_engine("xboard\nquit\n");
    // The "quit" after "xboard" no longer reaches the console, which would have answered it with
    // BYE.
    EXPECT_EQ(r.out.find(BYE), std::string::npos);
    EXPECT_EQ(r.out.substr(r.out.size() - PROMPT.size() - 1), PROMPT + "\n");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
