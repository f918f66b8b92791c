// Start-up of the real binary in a broken working directory: an option file
// or a key file that is not what it should be, a directory the engine may
// not write, a disk that fills up while the key file is written.  Each start
// either reports the fault with the engine's own messages and plays on, or
// ends with status 1 where the keys cannot be had; none hangs, crashes or
// leaves behind a key file that a later start would take.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "tests/support/startup_texts.h"
#include "tests/support/support.h"

namespace {

const std::string START = "Initialization, please wait\nLoad option file...";
const std::string KEY_ERROR = "I/O error reading zobrist data file.\n";
const std::string MEMORY_KEYS = KEY_ERROR + KEY_ERROR + KEY_ERROR + KEY_ERROR + KEY_ERROR +
                                "Error recreating zobrist random number data file.  Recreating memory version.\n";
const std::string FATAL = "Fatal error opening zobrist.dat data file.\nCheck permissions in this directory.\n";

// A short game through the protocol loop: the engine must still search.
const std::string PLAY = "xboard\nprotover 2\nnew\nsd 2\ngo\nquit\n";

bool is_dir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_fifo(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The engine searched and moved.
bool moved(const EngineRun& r) { return r.out.find("\nmove ") != std::string::npos; }

// --- option.ini ----------------------------------------------------------

// Bytes 0..255 in a fixed pseudo-random order, NULs and stray brackets
// and equals signs included.
std::string binary_bytes(size_t n) {
    std::string s;
    uint32_t x = 12345;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        s += char(x >> 16);
    }
    return s;
}

struct OptionCase {
    const char* name;
    std::string first_lines;  // what start-up prints up to the banner (huge: see below)
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class BrokenOptionFile : public ::testing::TestWithParam<OptionCase> {};

TEST_P(BrokenOptionFile, StartsAndPlays) {
    const OptionCase& c = GetParam();
    std::string dir = make_work_dir(std::string("options-") + c.name, false, true);
    std::string ini = dir + "/option.ini";
    std::string expected = START + c.first_lines + BANNER + PROMPT + BYE;
    if (std::string(c.name) == "directory") {
        ASSERT_EQ(mkdir(ini.c_str(), 0755), 0);
        write_file(ini + "/inside", "[General]\nverbose=1\n");
    } else if (std::string(c.name) == "empty") {
        write_file(ini, "");
    } else if (std::string(c.name) == "binary") {
        write_file(ini, binary_bytes(1 << 16));
    } else {
        // 10 MB: short comment lines, then one line of 4 MB that the reader
        // takes 1024 characters at a time, then the shipped sections with
        // verbose on.  It must start as the shipped file alone does.
        std::string shipped = read_file(std::string(TARVO_TEST_DIR) + "/option.ini");
        size_t v = shipped.find("verbose=0");
        ASSERT_NE(v, std::string::npos);
        shipped.replace(v, 9, "verbose=1");
        std::string small = make_work_dir("options-small", false, true);
        write_file(small + "/option.ini", shipped);
        EngineRun reference = run_engine("quit\n", small);
        ASSERT_NE(reference.out.find("Init Zobrist number...done\n"), std::string::npos);
        expected = reference.out;

        std::string big;
        big.reserve(11 << 20);
        while (big.size() < (6u << 20)) big += "# filler line of an overgrown option file\n";
        big += std::string(4u << 20, 'x') + "\n";
        write_file(ini, big + shipped);
    }
    EngineRun r = run_engine("quit\n", dir);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 0);
    EngineRun game = run_engine(PLAY, dir);
    EXPECT_TRUE(moved(game)) << game.out;
    EXPECT_EQ(game.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenOptionFile,
                         ::testing::Values(
                             // A directory is no option file: all options stay 0.
                             OptionCase{"directory", "cannot open option file.\n"}, OptionCase{"empty", "done\n"},
                             OptionCase{"binary", "done\n"}, OptionCase{"huge", ""}),
                         [](const ::testing::TestParamInfo<OptionCase>& i) { return std::string(i.param.name); });

// --- zobrist.dat ---------------------------------------------------------

// A key file that is not a file at all is reported five times and the run
// goes on with memory keys; it is never removed, and the next start does
// the same.
TEST(BrokenKeyFile, DirectoryOrPipeGivesMemoryKeys) {
    for (const char* kind : {"directory", "fifo"}) {
        SCOPED_TRACE(kind);
        std::string dir = make_work_dir(std::string("keys-") + kind, true, false);
        std::string keys = dir + "/zobrist.dat";
        if (std::string(kind) == "directory")
            ASSERT_EQ(mkdir(keys.c_str(), 0755), 0);    // empty: it could be removed, and must not be
        else ASSERT_EQ(mkfifo(keys.c_str(), 0644), 0);  // nobody ever writes to it
        for (int run = 0; run < 2; run++) {
            EngineRun r = run_engine("quit\n", dir, 30);
            EXPECT_EQ(r.out, START + "done\n" + MEMORY_KEYS + BANNER + PROMPT + BYE);
            EXPECT_EQ(r.status, 0);
        }
        EXPECT_TRUE(std::string(kind) == "directory" ? is_dir(keys) : is_fifo(keys));
        EngineRun game = run_engine(PLAY, dir, 30);
        EXPECT_TRUE(moved(game)) << game.out;
    }
}

// A short key file is reported once, removed and built anew; the next start
// reads the new file without a word and leaves it as it is.
TEST(BrokenKeyFile, ShortFileIsBuiltAnew) {
    std::string dir = make_work_dir("keys-short", true, true);
    std::string keys = dir + "/zobrist.dat";
    write_file(keys, read_file(keys).substr(0, 100));
    EngineRun first = run_engine("quit\n", dir);
    EXPECT_EQ(first.out, START + "done\n" + KEY_ERROR + BANNER + PROMPT + BYE);
    std::string built = read_file(keys);
    ASSERT_EQ(built.size(), 8192u);
    EngineRun second = run_engine("quit\n", dir);
    EXPECT_EQ(second.out, START + "done\n" + BANNER + PROMPT + BYE);
    EXPECT_EQ(read_file(keys), built);
}

// --- a working directory the engine may not write or read ----------------

// Gives a directory its usual mode back when the test ends, however it ends.
struct ModeBack {
    std::string path;
    ~ModeBack() { chmod(path.c_str(), 0755); }
};

// The engine run as an ordinary user.  As root, file modes bind nobody, so
// the engine is started through setpriv as user and group 65534.
class Unprivileged : public ::testing::Test {
protected:
    void SetUp() override {
        if (getuid() == 0) {
            drop = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
            // The binary and the test directory must be open to that user
            // (not so under a home directory of mode 700, for one).
            std::string probe =
                drop + "test -x " + TARVO_BINARY + " -a -r " + TARVO_TEST_DIR + "/option.ini 2>/dev/null";
            if (std::system(probe.c_str()) != 0)
                GTEST_SKIP() << "running as root, and setpriv or a build open to other users is missing";
        }
        io = make_work_dir("unprivileged-io", false, false);
    }
    // Runs the engine in `dir` with `input`; the redirections are opened
    // before privileges are dropped, in a directory of their own.
    EngineRun run(const std::string& dir, const std::string& input) {
        write_file(io + "/in", input);
        std::string cmd = "cd '" + dir + "' && timeout -s KILL 60 " + drop + TARVO_BINARY + " <'" + io + "/in' >'" +
                          io + "/out' 2>&1";
        int st = std::system(cmd.c_str());
        return {read_file(io + "/out"), WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st)};
    }
    std::string drop, io;
};

TEST_F(Unprivileged, ReadOnlyDirectoryWithKeysPlays) {
    std::string dir = make_work_dir("readonly-keys", true, true);
    ModeBack back{dir};
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    EngineRun r = run(dir, "quit\n");
    EXPECT_EQ(r.out, START + "done\n" + BANNER + PROMPT + BYE);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(moved(run(dir, PLAY)));
}

TEST_F(Unprivileged, ReadOnlyDirectoryWithoutKeysEnds) {
    std::string dir = make_work_dir("readonly-nokeys", true, false);
    ModeBack back{dir};
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    EngineRun r = run(dir, "quit\n");
    EXPECT_EQ(r.out, START + "done\n" + FATAL);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(exists(dir + "/zobrist.dat"));
}

// A key file the user may neither read nor write: it cannot be read, and
// building a new one in its place fails, so the engine ends with status 1
// and the file stays untouched.
TEST_F(Unprivileged, UnreadableKeyFileEnds) {
    std::string dir = make_work_dir("unreadable-keys", true, true);
    std::string keys = dir + "/zobrist.dat";
    std::string before = read_file(keys);
    ModeBack back{dir}, back_keys{keys};
    ASSERT_EQ(chmod(keys.c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    EngineRun r = run(dir, "quit\n");
    EXPECT_EQ(r.out, START + "done\n" + FATAL);
    EXPECT_EQ(r.status, 1);
    chmod(keys.c_str(), 0644);
    EXPECT_EQ(read_file(keys), before);
}

// --- a disk that fills up ------------------------------------------------

// A file system of one page (4 KB) holds half a key file.  The engine plays
// on with the keys it holds in memory and removes the part it wrote, so the
// next start builds again instead of reading half a file.
TEST(FullDisk, PartKeyFileIsRemoved) {
    std::string dir = make_work_dir("full-disk", false, false);
    if (mount("tarvo-full", dir.c_str(), "tmpfs", 0, "size=4k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root or a user namespace)";
    struct Unmount {
        std::string path;
        ~Unmount() { umount(path.c_str()); }
    } unmount{dir};
    for (int run = 0; run < 2; run++) {
        EngineRun r = run_engine(PLAY, dir);
        EXPECT_EQ(r.out.substr(0, START.size() + 25), START + "cannot open option file.\n");
        EXPECT_EQ(r.out.find("zobrist"), std::string::npos) << r.out;
        EXPECT_TRUE(moved(r)) << r.out;
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(exists(dir + "/zobrist.dat"));
    }
}

}  // namespace
