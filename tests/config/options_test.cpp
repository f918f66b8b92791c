// The option file reader, against small files written for each case.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/keys.h"
#include "config/options.h"
#include "tests/support/support.h"

namespace {

// Each test writes into a directory of its own: CTest runs the tests of
// this file as parallel processes.
std::string scratch_file(const std::string& content) {
    static int n = 0;
    static std::string dir;
    if (dir.empty())
        dir = make_work_dir(std::string("options-") + testing::UnitTest::GetInstance()->current_test_info()->name(),
                            false, false);
    std::string path = dir + "/case" + std::to_string(n++) + ".ini";
    write_file(path, content);
    return path;
}

// Reads `content` as the option file from all-zero options; returns what
// the reader printed.
std::string load(const std::string& content) {
    clearoptions();
    std::string path = scratch_file(content);
    testing::internal::CaptureStdout();
    readoptionsfrom(path.c_str());
    return testing::internal::GetCapturedStdout();
}

TEST(OptionFile, MissingFileLeavesEverythingZero) {
    clearoptions();
    pawn = 5;
    clearoptions();
    testing::internal::CaptureStdout();
    readoptionsfrom("/nonexistent/option.ini");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Load option file...cannot open option file.\n");
    EXPECT_EQ(pawn, 0);
    EXPECT_EQ(piece_value[7], 0);
    EXPECT_EQ(use_transposition, 0);
}

TEST(OptionFile, ReadsKeysOfEachSectionAndDerivesValues) {
    std::string out = load(
        "[Evaluation]\npawn=100\nknight=325\nbishop=335\nrook=500\nqueen=975\ntandem=10\n"
        "[Search]\naspiration_window=35\n"
        "[General]\nverbose=1\ntransposition_tables_size=64\n");
    EXPECT_EQ(out, "Load option file...done\n");
    EXPECT_EQ(verbose, 1);
    EXPECT_EQ(transposition_tables_size, 64);
    EXPECT_EQ(aspiration_window, 35);
    const int expected[8] = {0, 100, 100, 325, 335, 500, 975, 2000};
    for (int i = 0; i < 8; i++) EXPECT_EQ(piece_value[i], expected[i]) << i;
    EXPECT_EQ(tandem_bonus, 335 - 325 + 10);
}

TEST(OptionFile, DerivedBonusIsLimitedToTheIntRange) {
    load("[Evaluation]\nbishop=99999999999\nknight=-99999999999\ntandem=99999999999\n");
    EXPECT_EQ(tandem_bonus, 2147483647);
    load("[Evaluation]\nbishop=-99999999999\nknight=99999999999\ntandem=-99999999999\n");
    EXPECT_EQ(tandem_bonus, -2147483647 - 1);
}

TEST(OptionFile, WithoutEvaluationSectionPieceValuesStayZero) {
    EXPECT_EQ(load("[General]\nverbose=1\n"), "Load option file...done\n");
    EXPECT_EQ(verbose, 1);
    for (int v : piece_value) EXPECT_EQ(v, 0);
    EXPECT_EQ(tandem_bonus, 0);
}

struct LineCase {
    const char* content;
    int* variable;
    int expected;
};

TEST(OptionFile, LineAndValueRules) {
    const LineCase cases[] = {
        // Header letter case and text after the bracket.
        {"[EVALUATION]\npawn=7\n", &pawn, 7},
        {"[evaluation]\npawn=7\n", &pawn, 7},
        {"[Evaluation] weights\npawn=7\n", &pawn, 7},
        {"[Evaluation\npawn=7\n", &pawn, 7},
        // Blanks inside the brackets belong to the name.
        {"[ Evaluation ]\npawn=7\n", &pawn, 0},
        // Leading blanks, capitals in the key, a TAB before "=", a ";" remark.
        {"[Evaluation]\n   Pawn\t= 100 ; the unit\n", &pawn, 100},
        // A "#" inside a value is no remark, but the number stops at the blank.
        {"[Evaluation]\nknight = 325 # remark\n", &knight, 325},
        // A key before the first header, or in a section of another name.
        {"pawn=9\n[Evaluation]\n", &pawn, 0},
        {"[Other]\npawn=9\n[Evaluation]\n", &pawn, 0},
        // A key of another section.
        {"[General]\naspiration_window=5\n[Evaluation]\n", &aspiration_window, 0},
        // Only the first section of a name is read; the last key wins in it.
        {"[Search]\naspiration_window=1\naspiration_window=2\n[Search]\naspiration_window=3\n", &aspiration_window, 2},
        // Any header ends a section, even one with the same name.
        {"[Search]\n[Search]\naspiration_window=3\n", &aspiration_window, 0},
        // Windows line ends.
        {"[Search]\r\naspiration_window=41\r\n", &aspiration_window, 41},
        // No newline at the end of the file.
        {"[Search]\naspiration_window=42", &aspiration_window, 42},
        // A header carrying "=" still opens the section when it is looked up.
        {"[Search] note=x\naspiration_window=6\n", &aspiration_window, 6},
        // atoi's conversion.
        {"[Evaluation]\npawn=-5\n", &pawn, -5},
        {"[Evaluation]\npawn=\n", &pawn, 0},
        {"[Evaluation]\npawn=+12abc\n", &pawn, 12},
        {"[Evaluation]\npawn=99999999999999\n", &pawn, 2147483647},
        {"[Evaluation]\npawn=-99999999999999\n", &pawn, -2147483647 - 1},
    };
    for (const LineCase& c : cases) {
        load(c.content);
        EXPECT_EQ(*c.variable, c.expected) << c.content;
    }
}

TEST(OptionFile, FlagsKeepTheLowEightBits) {
    load("[General]\nuse_transposition=256\nuse_evaluation_cache=1x\nverbose=257\n");
    EXPECT_EQ(use_transposition, 0);
    EXPECT_EQ(use_evaluation_cache, 1);
    EXPECT_EQ(verbose, 1);
}

TEST(OptionFile, LongLinesAreSplitAt1024Characters) {
    // A remark of 1024 characters, then a key on the same physical line:
    // the key is read as a line of its own.
    load("[Evaluation]\n#" + std::string(1023, 'a') + "pawn=77\n");
    EXPECT_EQ(pawn, 77);
    // TABs count to the next multiple of 8: "#" and 127 TABs reach 1016.
    load("[Evaluation]\n#" + std::string(127, '\t') + "abcdefghpawn=78\n");
    EXPECT_EQ(pawn, 78);
    // One character short of the split: everything stays in the remark.
    load("[Evaluation]\n#" + std::string(1022, 'a') + "pawn=79\n");
    EXPECT_EQ(pawn, 0);
}

TEST(OptionFile, OddFilesAreReadWithoutHarm) {
    EXPECT_EQ(load(""), "Load option file...done\n");
    std::string binary;
    for (int i = 0; i < 5000; i++) binary += char((i * 7919) & 0xFF);
    load(binary);
    load(std::string(100000, 'x'));
    load("[" + std::string(5000, 'E') + "\n=\n==\n[]\n[\n;\n#\n");
    SUCCEED();
}

TEST(OptionFile, ShippedFileSetsEveryKey) {
    EXPECT_EQ(option_key_count, 54);
    std::string text = read_file(std::string(TARVO_SOURCE_DIR) + "/option.ini");
    const char* headers[] = {"[General]", "[Search]", "[Evaluation]"};
    for (int i = 0; i < option_key_count; i++) {
        const OptionKey& k = option_keys[i];
        size_t start = text.find(headers[k.section]);
        ASSERT_NE(start, std::string::npos);
        size_t end = text.find("\n[", start + 1);
        std::string section = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_NE(section.find(std::string("\n") + k.name + "="), std::string::npos) << k.name;
    }
    clearoptions();
    testing::internal::CaptureStdout();
    readoptionsfrom((std::string(TARVO_SOURCE_DIR) + "/option.ini").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Load option file...done\n");
    EXPECT_EQ(piece_value[1], 100);
    EXPECT_EQ(use_transposition, 1);
    EXPECT_EQ(use_evaluation_cache, 1);
    EXPECT_EQ(thinking_on_opponent_time, 0);
}

}  // namespace
