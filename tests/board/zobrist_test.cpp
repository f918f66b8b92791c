// The key file "zobrist.dat": creation, reading, short files, and the keys
// derived from it.
#include "board/zobrist.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "board/tables.h"
#include "config/options.h"
#include "tests/board/board_testing.h"

namespace {

// A snapshot of the whole key table: 2 * 8 * 64 = 1024 keys of 8 bytes, 8192 bytes in all. The
// array has no padding, so comparing raw bytes compares exactly the keys.
struct Keys {
    uint64_t piece[2][8][64];
    static Keys take() {
        Keys k;
        std::memcpy(k.piece, zobrist_piece, sizeof k.piece);
        return k;
    }
    bool operator==(const Keys& o) const { return std::memcmp(piece, o.piece, sizeof piece) == 0; }
};

// Starts at the highest byte and shifts down to the one at `offset`, so bytes 01 02 followed by
// six zeros give 0x0201. The cast matters where char is signed: a byte from 0x80 up would
// otherwise set all the higher bits. Needs eight bytes from `offset` on.
uint64_t littleendian(const std::string& bytes, size_t offset) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--) v = (v << 8) | (unsigned char)bytes[offset + i];
    return v;
}

// Runs initzobrist in a scratch directory and returns what it printed;
// the fixed keys of the test directory are loaded again afterwards.
class Zobrist : public EngineTest {
protected:
    // The directory change must come first, because initzobrist looks for its file in the current
    // directory. If it fails, ASSERT leaves here and nothing is reloaded.
    void TearDown() override {
        ASSERT_EQ(chdir(TARVO_TEST_DIR), 0);
        verbose = saved_verbose;
        initzobrist();
        EXPECT_TRUE(Keys::take() == fixed);
    }
    std::string initin(const std::string& dir) {
        EXPECT_EQ(chdir(dir.c_str()), 0);
        return output_of([] { initzobrist(); });
    }
    // Both members are initialised while the fixture is constructed, before the test body can
    // change the globals.
    const uint8_t saved_verbose = verbose;
    const Keys fixed = Keys::take();
};

TEST_F(Zobrist, FixedFileIsReadInByteOrder) {
    std::string bytes = read_file(std::string(TARVO_TEST_DIR) + "/zobrist.dat");
    ASSERT_EQ(bytes.size(), 8192u);
    EXPECT_EQ(littleendian(bytes, 0), zobrist_piece[BLACK][0][0]);
    // A key's index is colour * 512 + piece * 64 + square, with Black first. The side key is 512 +
    // 0 + 20 = 532, at byte 4256, just beyond the 16 castling keys that share White's row 0.
    EXPECT_EQ(littleendian(bytes, 8 * (64 * 8 + 0 * 64 + 20)), zobrist_side);
    EXPECT_EQ(littleendian(bytes, 8 * (64 * 8 + 7 * 64 + 63)), zobrist_piece[WHITE][KING][63]);
    EXPECT_EQ(littleendian(bytes, 8 * (3 * 64 + 5)), zobrist_piece[BLACK][KNIGHT][5]);
    for (int i = 0; i < 64; i++) EXPECT_EQ(zobrist_ep[i], zobrist_piece[BLACK][0][i]);
    for (int i = 0; i < 16; i++) EXPECT_EQ(zobrist_castle[i], zobrist_piece[WHITE][0][i]);
}

TEST_F(Zobrist, MissingFileIsCreatedAndReadBack) {
    std::string dir = make_work_dir("zobrist-missing", false, false);
    verbose = 1;
    EXPECT_EQ(initin(dir), "Init Zobrist number...building...done\n");
    std::string bytes = read_file(dir + "/zobrist.dat");
    ASSERT_EQ(bytes.size(), 8192u);
    const Keys built = Keys::take();
    EXPECT_FALSE(built == fixed);
    // Walks the table as one flat run, since the file holds the keys in memory order.
    for (int n = 0; n < 1024; n++) EXPECT_EQ(littleendian(bytes, 8 * n), (&zobrist_piece[0][0][0])[n]);
    EXPECT_EQ(initin(dir), "Init Zobrist number...done\n");
    EXPECT_TRUE(Keys::take() == built);
    EXPECT_EQ(zobrist_side, zobrist_piece[WHITE][0][20]);
}

TEST_F(Zobrist, BytesPastTheKeysAreIgnored) {
    std::string dir = make_work_dir("zobrist-long", false, true);
    write_file(dir + "/zobrist.dat", read_file(dir + "/zobrist.dat") + "extra bytes");
    EXPECT_EQ(initin(dir), "");
    EXPECT_TRUE(Keys::take() == fixed);
}

// A short file is removed and built anew.
TEST_F(Zobrist, ShortFileIsReplaced) {
    std::string dir = make_work_dir("zobrist-short", false, true);
    // One byte less than 8192 leaves only the last key incomplete, the smallest shortage there can
    // be.
    write_file(dir + "/zobrist.dat", read_file(dir + "/zobrist.dat").substr(0, 8191));
    EXPECT_EQ(initin(dir), "I/O error reading zobrist data file.\n");
    EXPECT_EQ(read_file(dir + "/zobrist.dat").size(), 8192u);
    EXPECT_FALSE(Keys::take() == fixed);
}

// When the unreadable file cannot be removed (here a directory of that
// name), five attempts fail and the keys come from the unseeded generator.
TEST_F(Zobrist, UnremovableFileGivesMemoryKeys) {
    std::string dir = make_work_dir("zobrist-stuck", false, false);
    ASSERT_EQ(mkdir((dir + "/zobrist.dat").c_str(), 0755), 0);
    // An empty directory could still be removed; this entry prevents that.
    write_file(dir + "/zobrist.dat/keep", "x");
    std::string line = "I/O error reading zobrist data file.\n";
    std::string expected = line + line + line + line + line +
                           "Error recreating zobrist random number data file.  Recreating memory version.\n";
    // Reseeding before each run makes the two key sets comparable. They would differ if
    // initzobrist seeded the generator itself.
    srand(1);
    EXPECT_EQ(initin(dir), expected);
    const Keys first = Keys::take();
    srand(1);
    EXPECT_EQ(initin(dir), expected);
    EXPECT_TRUE(Keys::take() == first);
    srand(1);
    uint64_t r[5];
    for (uint64_t& x : r) x = (uint64_t)rand();
    // The first key takes the first five draws, each shifted 15 bits further. The last one adds
    // only its low four bits, 60 to 63.
    EXPECT_EQ(zobrist_piece[BLACK][0][0], r[0] ^ (r[1] << 15) ^ (r[2] << 30) ^ (r[3] << 45) ^ (r[4] << 60));
}

TEST_F(Zobrist, UncreatableFileEndsTheProgram) {
    std::string dir = make_work_dir("zobrist-fatal", false, false);
    // A link into a directory that does not exist: cannot be read or created.
    ASSERT_EQ(symlink("no-such-directory/zobrist.dat", (dir + "/zobrist.dat").c_str()), 0);
    // Text still buffered here would be copied into the child and written a second time when
    // freopen closes the old stream.
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        // 98 means the child's preparation failed and 99 that initzobrist returned, so neither can
        // pass for the expected status 1.
        if (chdir(dir.c_str()) != 0 || !freopen("output.txt", "w", stdout)) _exit(98);
        initzobrist();
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file(dir + "/output.txt"),
              "Fatal error opening zobrist.dat data file.\nCheck permissions in this directory.\n");
}

TEST_F(Zobrist, KeyOfPositions) {
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    uint64_t white = hash_key;
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(white ^ hash_key, zobrist_side);
    // hash_key now belongs to the position with Black to move. The sum leaves out zobrist_side, so
    // that key is mixed in when White is to move. Index 15 stands for all four castling rights,
    // and ep key 0 counts even without an en passant square.
    uint64_t expected = zobrist_castle[15] ^ zobrist_ep[0];
    for (int c = 0; c < 2; c++)
        for (int i = 0; i < 64; i++) {
            const BoardCell& cell = board[square_list[i]];
            if (cell.colour == c) expected ^= zobrist_piece[c][cell.piece][i];
        }
    EXPECT_EQ(hash_key, expected);
}

}  // namespace
