// The installed engine, as a user meets it: the tree that "cmake --install"
// stages with DESTDIR, and the Debian package unpacked with dpkg-deb -x
// (both made by stage.cmake before these tests run).  The tarvo command is
// started with an empty home directory in an unrelated working directory,
// as a GUI would start it.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/parsemove.h"
#include "board/setup.h"
#include "config/keys.h"
#include "config/version.h"
#include "position/fen.h"
#include "position/notation.h"
#include "position/position.h"
#include "search/think.h"
#include "tests/support/support.h"

extern char** environ;

namespace {

const std::string STAGE = TARVO_INSTALL_STAGE;

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

int shell(const std::string& cmd) { return std::system(cmd.c_str()); }

// A fresh directory of this test process, open to every user (the
// unwritable-home cases run the command as an unprivileged user).
std::string fresh_dir(const std::string& name) {
    static int serial = 0;
    std::string dir = STAGE + "/runs/" + std::to_string(getpid()) + "-" + std::to_string(++serial) + "-" + name;
    if (shell("mkdir -p '" + dir + "' && chmod 755 '" + STAGE + "/runs' '" + dir + "'") != 0) std::abort();
    return dir;
}

// How the command is started: working directory, environment changes
// (an empty value removes the variable), and whether to drop root's
// rights (root writes anywhere, so an unwritable home needs another user).
struct Start {
    std::string cwd;
    std::map<std::string, std::string> env;
    bool unprivileged = false;
};

struct Child {
    pid_t pid = -1;
    int in = -1, out = -1, err = -1;
};

Child start(const std::vector<std::string>& argv, const Start& how) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
    Child c;
    c.pid = fork();
    if (c.pid < 0) std::abort();
    if (c.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        for (const auto& [name, value] : how.env) {
            if (value.empty()) unsetenv(name.c_str());
            else setenv(name.c_str(), value.c_str(), 1);
        }
        if (chdir(how.cwd.c_str()) != 0) _exit(126);
        if (how.unprivileged && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    c.in = in[1];
    c.out = out[0];
    c.err = err[0];
    return c;
}

struct Result {
    std::string out, err;
    int status = -1;  // exit status, or 128 + signal
};

int reap(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs argv with `input` on standard input (then its end) and collects both
// output streams; the child is killed after 60 s.
Result run(const std::vector<std::string>& argv, const Start& how, const std::string& input) {
    Child c = start(argv, how);
    fcntl(c.in, F_SETFL, O_NONBLOCK);
    Result r;
    size_t written = 0;
    if (input.empty()) {
        close(c.in);
        c.in = -1;
    }
    time_t deadline = time(nullptr) + 60;
    while (c.out >= 0 || c.err >= 0) {
        pollfd fds[3];
        int n = 0;
        if (c.out >= 0) fds[n++] = {c.out, POLLIN, 0};
        if (c.err >= 0) fds[n++] = {c.err, POLLIN, 0};
        if (c.in >= 0) fds[n++] = {c.in, POLLOUT, 0};
        if (poll(fds, nfds_t(n), 1000) < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            int fd = fds[i].fd;
            if (fd == c.in) {
                ssize_t w = write(fd, input.data() + written, input.size() - written);
                if (w > 0) written += size_t(w);
                if (w < 0 && errno != EAGAIN) written = input.size();
                if (written >= input.size()) {
                    close(c.in);
                    c.in = -1;
                }
                continue;
            }
            char buf[4096];
            ssize_t got = read(fd, buf, sizeof buf);
            if (got > 0) {
                (fd == c.out ? r.out : r.err).append(buf, size_t(got));
            } else {
                close(fd);
                (fd == c.out ? c.out : c.err) = -1;
            }
        }
        if (time(nullptr) > deadline) {
            kill(c.pid, SIGKILL);
            break;
        }
    }
    for (int fd : {c.in, c.out, c.err})
        if (fd >= 0) close(fd);
    r.status = reap(c.pid);
    return r;
}

// One line of the child's standard output, waiting at most 60 s; false at
// the end of the output.
bool read_line(int fd, std::string& pending, std::string& line) {
    time_t deadline = time(nullptr) + 60;
    for (;;) {
        size_t nl = pending.find('\n');
        if (nl != std::string::npos) {
            line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) < 0 && errno != EINTR) return false;
        if (p.revents) {
            char buf[4096];
            ssize_t got = read(fd, buf, sizeof buf);
            if (got <= 0) return false;
            pending.append(buf, size_t(got));
        }
        if (time(nullptr) > deadline) return false;
    }
}

void send(int fd, const std::string& text) { ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size())); }

// The moves legal after `moves` from the initial position, by the engine's
// own move generator.
std::vector<std::string> legal_moves(const std::vector<std::string>& moves) {
    setupinitial();
    resetsearch();
    for (const std::string& t : moves) {
        ply = 0;
        checkcondition();
        Move m = parsemove(t.c_str());
        if (m == 0 || !makemove(m)) return {};
    }
    ply = 0;
    genmoves();
    checkcondition();
    std::vector<std::string> legal;
    for (int i = move_end[-1]; i < move_end[0]; ++i) {
        Move m = move_stack[i].move;
        if (!makemove(m)) continue;
        unmakemove();
        legal.push_back(movetext(m));
    }
    return legal;
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
    for (const std::string& x : list)
        if (x == s) return true;
    return false;
}

// The option file that the package ships.
const std::string& shipped_options() {
    static const std::string text = read_file(std::string(TARVO_SOURCE_DIR) + "/option.ini");
    return text;
}

class Installed : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { engine_init(); }

    void SetUp() override {
        root = STAGE + "/" + GetParam();
        if (std::string(GetParam()) == "deb" && exists(STAGE + "/deb.skipped"))
            GTEST_SKIP() << "no Debian package: " << read_file(STAGE + "/deb.skipped");
        ASSERT_TRUE(exists(root + "/usr/games/tarvo")) << "nothing staged in " << root;
        command = root + "/usr/games/tarvo";
    }

    // A start with an empty home, no XDG_DATA_HOME, in an empty directory.
    Start fresh() {
        Start s;
        s.cwd = fresh_dir("cwd");
        s.env["HOME"] = fresh_dir("home");
        s.env["XDG_DATA_HOME"] = "";
        return s;
    }

    std::string user_dir(const Start& s) { return s.env.at("HOME") + "/.local/share/tarvo"; }
    std::string shipped_path() const { return root + "/usr/share/games/tarvo/option.ini"; }

    // A private copy of the installed tree, whose shipped files a test may
    // change as an upgrade would; the command then runs from it.
    void use_private_tree() {
        std::string tree = fresh_dir("tree");
        ASSERT_EQ(shell("cp -a '" + root + "/usr' '" + tree + "/'"), 0);
        root = tree;
        command = root + "/usr/games/tarvo";
    }

    std::string root, command;
};

std::string sha256(const std::string& path) {
    Start s;
    s.cwd = "/";
    return run({"sha256sum", path}, s, "").out.substr(0, 64);
}

std::string sha256_of_text(const std::string& text) {
    Start s;
    s.cwd = "/";
    return run({"sha256sum"}, s, text).out.substr(0, 64);
}

// The first start makes the per-user directory with a copy of the shipped
// option file; the engine creates its keys there, leaves the working
// directory alone, and plays a short game through the protocol.
TEST_P(Installed, FirstStartMakesTheUserDirectoryAndPlaysAGame) {
    Start s = fresh();
    Child c = start({command}, s);
    send(c.in, "xboard\nprotover 2\nnew\nsd 3\n");
    std::vector<std::string> game;
    std::string pending, line;
    unsigned seed = 12345;
    for (int turn = 0; turn < 6; ++turn) {
        // Our move as White: a legal move picked by a fixed sequence.
        std::vector<std::string> ours = legal_moves(game);
        ASSERT_FALSE(ours.empty());
        seed = seed * 1103515245u + 12345u;
        game.push_back(ours[(seed >> 16) % ours.size()]);
        send(c.in, game.back() + "\n");
        // The engine's reply.
        std::vector<std::string> replies = legal_moves(game);
        std::string reply;
        while (reply.empty()) {
            ASSERT_TRUE(read_line(c.out, pending, line)) << "no reply after " << game.back();
            if (line.rfind("move ", 0) == 0) reply = line.substr(5);
            ASSERT_EQ(line.find("Illegal move"), std::string::npos) << line;
            ASSERT_EQ(line.find("Error"), std::string::npos) << line;
        }
        ASSERT_TRUE(contains(replies, reply)) << reply << " is not legal after " << testing::PrintToString(game);
        game.push_back(reply);
    }
    send(c.in, "quit\n");
    std::string rest;
    while (read_line(c.out, pending, line)) rest += line + "\n";
    close(c.in);
    close(c.out);
    std::string err;
    char buf[4096];
    for (ssize_t got; (got = read(c.err, buf, sizeof buf)) > 0;) err.append(buf, size_t(got));
    close(c.err);
    EXPECT_EQ(reap(c.pid), 0);
    EXPECT_EQ(err, "");

    EXPECT_EQ(read_file(user_dir(s) + "/option.ini"), shipped_options());
    EXPECT_EQ(read_file(user_dir(s) + "/zobrist.dat").size(), 8192u);
    EXPECT_EQ(shell("test -z \"$(ls -A '" + s.cwd + "')\""), 0) << "the working directory was written";
    // The checksum of the shipped file the copy came from, in the form
    // sha256sum checks, and nothing else (no scratch left behind).
    EXPECT_EQ(read_file(user_dir(s) + "/option.ini.sha256"), sha256(shipped_path()) + "  option.ini\n");
    EXPECT_EQ(
        shell("test \"$(ls -A '" + user_dir(s) + "' | tr '\\n' ' ')\" = 'option.ini option.ini.sha256 zobrist.dat '"),
        0);
}

// The engine reads the shipped weights: the testing mode's evaluation is
// the one of the source tree's engine with the source tree's option file,
// and not the 0 of an engine without weights.
TEST_P(Installed, EvaluatesWithTheShippedWeights) {
    Start s = fresh();
    Result installed = run({command}, s, "test\neval\nquit\nquit\n");
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_NE(installed.out.find("Load option file...done"), std::string::npos) << installed.out;
    EngineRun reference = run_engine("test\neval\nquit\nquit\n");
    auto eval_line = [](const std::string& out) {
        for (const std::string& l : lines_of(out))
            if (l.rfind("eval ", 0) == 0) return l;
        return std::string();
    };
    ASSERT_NE(eval_line(reference.out), "");
    EXPECT_NE(eval_line(reference.out), "eval 0");
    EXPECT_EQ(eval_line(installed.out), eval_line(reference.out));
}

// A second start finds the keys of the first: the file is read, not
// written again, and the user's edited option file is kept.
TEST_P(Installed, SecondStartReusesTheKeysAndKeepsTheUsersOptionFile) {
    Start s = fresh();
    ASSERT_EQ(run({command}, s, "quit\n").status, 0);
    std::string keys = read_file(user_dir(s) + "/zobrist.dat");
    ASSERT_EQ(keys.size(), 8192u);
    struct stat before, after;
    ASSERT_EQ(stat((user_dir(s) + "/zobrist.dat").c_str(), &before), 0);

    // The user turns the start-up messages on in the copy.
    std::string edited = shipped_options();
    size_t at = edited.find("verbose=0");
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, 9, "verbose=1");
    write_file(user_dir(s) + "/option.ini", edited);

    s.cwd = fresh_dir("cwd2");
    Result second = run({command}, s, "quit\n");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "") << "nothing newer is shipped";
    // Keys loaded, not built: no "building..." on the verbose line.
    EXPECT_NE(second.out.find("Init Zobrist number...done"), std::string::npos) << second.out;
    EXPECT_EQ(read_file(user_dir(s) + "/zobrist.dat"), keys);
    ASSERT_EQ(stat((user_dir(s) + "/zobrist.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(read_file(user_dir(s) + "/option.ini"), edited);
}

// Upgrades of the per-user copy, as dpkg treats a configuration file.  The
// older shipped file here lacks the key tandem, which the newer one (the
// source tree's) has.  A copy not edited since it was copied is replaced by
// the newer shipped file, with one line on standard error; an edited copy
// is kept, and standard error says once per shipped version where the
// newer file is and which keys the copy lacks.  A copy without a checksum
// (made before the command kept one) counts as unedited only when it is a
// file shipped once (listed in option.ini.sums), or the one shipped now.
TEST_P(Installed, UpgradesTheUsersCopyUnlessEdited) {
    use_private_tree();
    std::string older;
    for (const std::string& l : lines_of(shipped_options()))
        if (l.rfind("tandem=", 0) != 0) older += l + "\n";
    ASSERT_NE(older, shipped_options());
    std::string edited_older = older;
    edited_older.replace(edited_older.find("verbose=0"), 9, "verbose=1");
    const std::string sums = root + "/usr/share/games/tarvo/option.ini.sums";
    auto replaced = [&](const std::string& copy) {
        return "tarvo: replaced " + copy + ", which had not been edited, with the newer shipped " + shipped_path() +
               "\n";
    };
    auto notice = [&](const std::string& copy, const std::string& lacks) {
        return "tarvo: a newer option file is shipped in " + shipped_path() + "; " + copy +
               ", which has been edited, is kept and " + lacks + "\n";
    };
    const std::string tandem = "lacks tandem (those read as 0)";

    // The whole path of an unedited copy: made from the older shipped file,
    // then that file upgraded.
    {
        SCOPED_TRACE("copied, unedited, upgraded");
        Start s = fresh();
        std::string newer = read_file(shipped_path());
        write_file(shipped_path(), older);
        ASSERT_EQ(run({command}, s, "quit\n").err, "");
        EXPECT_EQ(read_file(user_dir(s) + "/option.ini"), older);
        write_file(shipped_path(), newer);
        Result r = run({command}, s, "quit\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, replaced(user_dir(s) + "/option.ini"));
        EXPECT_EQ(read_file(user_dir(s) + "/option.ini"), shipped_options());
        EXPECT_EQ(read_file(user_dir(s) + "/option.ini.sha256"), sha256(shipped_path()) + "  option.ini\n");
        EXPECT_EQ(run({command}, s, "quit\n").err, "");
    }

    // The copies a user may have, the checksum kept beside them (none: a
    // copy from before), and what the next two starts say.
    struct Case {
        const char* what;
        std::string copy;
        bool recorded_older;      // option.ini.sha256 names the older file
        bool older_listed;        // option.ini.sums lists the older file
        std::string first_lacks;  // empty: the copy is replaced
        std::string after;        // the copy after the start
    };
    const std::vector<Case> cases = {
        {"edited since copied", edited_older, true, false, tandem, edited_older},
        {"no checksum, a file shipped once", older, false, true, "", shipped_options()},
        {"no checksum, unknown: taken for edited", older, false, false, tandem, older},
        {"no checksum, edited", edited_older, false, true, tandem, edited_older},
    };
    std::string listed = read_file(sums);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(sums, listed + (c.older_listed ? sha256_of_text(older) + "  older\n" : ""));
        Start s = fresh();
        std::string copy = user_dir(s) + "/option.ini";
        shell("mkdir -p '" + user_dir(s) + "'");
        write_file(copy, c.copy);
        if (c.recorded_older) write_file(copy + ".sha256", sha256_of_text(older) + "  option.ini\n");
        Result first = run({command}, s, "quit\n");
        EXPECT_EQ(first.status, 0);
        EXPECT_NE(first.out.find("Tarvo> "), std::string::npos) << "the engine did not start";
        EXPECT_EQ(first.err, c.first_lacks.empty() ? replaced(copy) : notice(copy, c.first_lacks));
        EXPECT_EQ(read_file(copy), c.after);
        // Said once: the next start is quiet.
        EXPECT_EQ(run({command}, s, "quit\n").err, "");
        if (c.first_lacks.empty()) continue;
        // A still newer shipped file is told again; the copy stays.
        std::string newest = shipped_options();
        newest.replace(newest.find("verbose=0"), 9, "verbose=0 ; newest");
        write_file(shipped_path(), newest);
        EXPECT_EQ(run({command}, s, "quit\n").err, notice(copy, c.first_lacks));
        EXPECT_EQ(read_file(copy), c.after);
        write_file(shipped_path(), shipped_options());
    }

    // A copy without a checksum that equals the file shipped now is kept
    // quietly, and its checksum recorded.
    Start s = fresh();
    shell("mkdir -p '" + user_dir(s) + "'");
    write_file(user_dir(s) + "/option.ini", shipped_options());
    EXPECT_EQ(run({command}, s, "quit\n").err, "");
    EXPECT_EQ(read_file(user_dir(s) + "/option.ini.sha256"), sha256(shipped_path()) + "  option.ini\n");
}

// --help and --version print on standard output and end; any other
// argument is refused in one line on standard error, without starting the
// engine.
TEST_P(Installed, HelpVersionAndOtherArguments) {
    Start s = fresh();
    Result help = run({command, "--help"}, s, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: tarvo [--help | --version]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("tarvo(6)"), std::string::npos) << help.out;
    Result version = run({command, "--version"}, s, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(lines_of(version.out).at(0), std::string("Tarvo ") + VERSION);
    EXPECT_NE(version.out.find("GPL version 3 or later"), std::string::npos) << version.out;
    for (std::vector<std::string> args : {std::vector<std::string>{"-h"}, {"--bogus"}, {"xboard"}, {"--help", "x"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        args.insert(args.begin(), command);
        Result r = run(args, s, "xboard\nprotover 2\nquit\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tarvo: unexpected argument '" + args.back() +
                             "' (the command takes none, or --help or --version alone)\n");
    }
    EXPECT_FALSE(exists(s.env["HOME"] + "/.local")) << "the per-user directory was made";
}

// A working directory that holds option.ini is used as it is, and the home
// directory is left alone.
TEST_P(Installed, RunsInAWorkingDirectoryThatHoldsOptionIni) {
    Start s = fresh();
    std::string options = shipped_options();
    options.replace(options.find("verbose=0"), 9, "verbose=1");
    write_file(s.cwd + "/option.ini", options);
    Result r = run({command}, s, "quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The working directory's option file is the one read (verbose on).
    EXPECT_NE(r.out.find("Init Zobrist number..."), std::string::npos) << r.out;
    EXPECT_EQ(read_file(s.cwd + "/zobrist.dat").size(), 8192u);
    EXPECT_FALSE(exists(s.env["HOME"] + "/.local"));
}

// XDG_DATA_HOME names the per-user directory's parent when it is an
// absolute path; a relative one is ignored, as the XDG rules ask.
TEST_P(Installed, PerUserDirectoryFollowsXdgDataHome) {
    Start s = fresh();
    std::string data = fresh_dir("data");
    s.env["XDG_DATA_HOME"] = data;
    ASSERT_EQ(run({command}, s, "quit\n").status, 0);
    EXPECT_EQ(read_file(data + "/tarvo/option.ini"), shipped_options());
    EXPECT_EQ(read_file(data + "/tarvo/zobrist.dat").size(), 8192u);
    EXPECT_FALSE(exists(s.env["HOME"] + "/.local"));

    Start t = fresh();
    t.env["XDG_DATA_HOME"] = "relative/data";
    ASSERT_EQ(run({command}, t, "quit\n").status, 0);
    EXPECT_TRUE(exists(user_dir(t) + "/zobrist.dat"));
    EXPECT_FALSE(exists(t.cwd + "/relative"));
}

// Where the engine's directory cannot be made or written, or the option
// file it would read cannot be read (the engine would play with every
// weight at 0), the command says so on standard error, naming the
// directory or the file, and does not start the engine (which would end at
// once with its messages on standard output, seen by a GUI only as a
// broken pipe).
TEST_P(Installed, UnusableDirectoryOrOptionFileIsNamedOnStandardError) {
    struct Case {
        const char* what;
        std::string named;  // what the message must name, with what follows it
        Start how;
    };
    std::vector<Case> cases;
    {
        Start s = fresh();
        s.unprivileged = true;
        shell("chmod 555 '" + s.env["HOME"] + "'");
        cases.push_back({"read-only home", " " + s.env["HOME"] + "/.local/share/tarvo,", s});
    }
    {
        Start s = fresh();
        std::string file = s.env["HOME"] + "/not-a-directory";
        write_file(file, "");
        s.env["HOME"] = file;
        cases.push_back({"home is a file", " " + file + "/.local/share/tarvo,", s});
    }
    {
        Start s = fresh();
        s.unprivileged = true;
        std::string dir = s.env["HOME"] + "/.local/share/tarvo";
        shell("mkdir -p '" + dir + "'");
        write_file(dir + "/option.ini", shipped_options());
        shell("chmod -R a+rX '" + s.env["HOME"] + "' && chmod 555 '" + dir + "'");
        cases.push_back({"read-only per-user directory without keys", " " + dir + ",", s});
    }
    {
        Start s = fresh();
        s.unprivileged = true;
        write_file(s.cwd + "/option.ini", shipped_options());
        shell("chmod 644 '" + s.cwd + "/option.ini' && chmod 555 '" + s.cwd + "'");
        cases.push_back({"read-only working directory with option.ini", " " + s.cwd + ",", s});
    }
    {
        Start s = fresh();
        s.unprivileged = true;
        std::string dir = user_dir(s);
        shell("mkdir -p '" + dir + "'");
        write_file(dir + "/option.ini", shipped_options());
        shell("chmod -R a+rwX '" + s.env["HOME"] + "' && chmod 000 '" + dir + "/option.ini'");
        cases.push_back({"per-user copy of mode 000", " the option file " + dir + "/option.ini;", s});
    }
    {
        Start s = fresh();
        shell("mkdir -p '" + user_dir(s) + "/option.ini'");
        cases.push_back({"per-user option.ini a directory", " the option file " + user_dir(s) + "/option.ini;", s});
    }
    {
        Start s = fresh();
        s.unprivileged = true;
        write_file(s.cwd + "/option.ini", shipped_options());
        shell("chmod 777 '" + s.cwd + "' && chmod 000 '" + s.cwd + "/option.ini'");
        cases.push_back(
            {"working directory's option.ini of mode 000", " the option file " + s.cwd + "/option.ini;", s});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = run({command}, c.how, "xboard\nprotover 2\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "") << "the engine started";
        ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("tarvo: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
    // Writable again, so that the directories can be removed.
    shell("chmod -R u+w '" + STAGE + "/runs'");
}

// The xboard plugin has the form of Debian's (fairymax.eng): the plugin
// line, the command, the variants; its command, found on the path, starts
// the engine, which answers the protocol.
TEST_P(Installed, XboardPluginStartsTheEngine) {
    std::vector<std::string> plugin = lines_of(read_file(root + "/usr/share/games/plugins/xboard/tarvo.eng"));
    ASSERT_EQ(plugin.size(), 3u);
    EXPECT_EQ(plugin[0], "plugin spec 0.0");
    EXPECT_EQ(plugin[2], "chess");
    std::vector<std::string> debian = lines_of(read_file("/usr/share/games/plugins/xboard/fairymax.eng"));
    if (!debian.empty()) {
        EXPECT_EQ(debian.size(), plugin.size());
        EXPECT_EQ(debian[0], plugin[0]);
    }
    EXPECT_TRUE(exists(root + "/usr/share/games/plugins/logos/tarvo.png"));
    Start s = fresh();
    s.env["PATH"] = root + "/usr/games:/usr/bin:/bin";
    Result r = run({"/bin/sh", "-c", "exec " + plugin[1]}, s, "xboard\nprotover 2\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("feature myname=\"Tarvo "), std::string::npos) << r.out;
}

// The GNOME Chess entry: every level sets a fixed time (GNOME Chess sends
// no clock), and the commands GNOME Chess sends, with the easy level's
// options, get a legal move.
TEST_P(Installed, GnomeChessEntryPlaysAtEveryLevel) {
    std::string conf = read_file(root + "/usr/share/doc/tarvo/engines.conf");
    std::map<std::string, std::vector<std::string>> options;
    std::map<std::string, std::string> keys;
    bool in_tarvo = false;
    for (const std::string& l : lines_of(conf)) {
        if (l.empty() || l[0] == '#') continue;
        if (l[0] == '[') {
            in_tarvo = l == "[Tarvo]";
            continue;
        }
        size_t eq = l.find('=');
        if (!in_tarvo || eq == std::string::npos) continue;
        std::string k = l.substr(0, eq), v = l.substr(eq + 1);
        keys[k] = v;
        if (k.rfind("option-", 0) == 0) options[k.substr(7, k.rfind('-') - 7)].push_back(v);
    }
    EXPECT_EQ(keys["protocol"], "cecp");
    EXPECT_EQ(keys["binary"], "tarvo");
    for (const char* level : {"easy", "normal", "hard"}) {
        bool timed = false;
        for (const std::string& o : options[level]) timed |= o.rfind("st ", 0) == 0;
        EXPECT_TRUE(timed) << level << " sets no fixed time";
    }
    Start s = fresh();
    std::string input = "xboard\nrandom\nforce\n";
    for (const std::string& o : options["easy"]) input += o + "\n";
    input += "e2e4\ngo\n";
    Result r = run({command}, s, input);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string reply;
    for (const std::string& l : lines_of(r.out))
        if (l.rfind("move ", 0) == 0) reply = l.substr(5);
    EXPECT_TRUE(contains(legal_moves({"e2e4"}), reply)) << r.out;
}

// The manual page renders without warnings and gives every option key
// with the value the shipped file holds.
TEST_P(Installed, ManualPageNamesEveryOptionWithItsShippedValue) {
    std::string page = root + "/usr/share/man/man6/tarvo.6.gz";
    ASSERT_TRUE(exists(page));
    if (shell("command -v man >/dev/null") != 0) GTEST_SKIP() << "man is not installed";
    Start s = fresh();
    s.env["MANWIDTH"] = "200";
    s.env["MAN_KEEP_FORMATTING"] = "";  // plain text into a pipe
    Result r = run({"man", "--warnings", "-l", page}, s, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << "warnings while rendering";
    ASSERT_NE(r.out.find("TARVO(6)"), std::string::npos) << r.out;
    std::map<std::string, std::string> shipped;
    for (const std::string& l : lines_of(shipped_options())) {
        size_t eq = l.find('=');
        if (l.empty() || l[0] == ';' || l[0] == '[' || eq == std::string::npos) continue;
        std::string value = l.substr(eq + 1);
        shipped[l.substr(0, eq)] = value.substr(0, value.find_first_of(" \t;"));
    }
    std::vector<std::string> text = lines_of(r.out);
    for (int i = 0; i < option_key_count; ++i) {
        std::string key = option_keys[i].name;
        SCOPED_TRACE(key);
        ASSERT_TRUE(shipped.count(key)) << "not in option.ini";
        // The key opens its paragraph (on a line of its own, or before the
        // text when it is short), which ends with the shipped value.
        auto opens = [&key](const std::string& l) {
            size_t b = l.find_first_not_of(' ');
            if (b == std::string::npos || b > 8 || l.compare(b, key.size(), key) != 0) return false;
            return l.size() == b + key.size() || l[b + key.size()] == ' ';
        };
        size_t at = 0;
        while (at < text.size() && !opens(text[at])) ++at;
        ASSERT_LT(at, text.size()) << "not described";
        std::string paragraph = text[at] + " ";
        for (size_t j = at + 1; j < text.size() && !text[j].empty(); ++j) paragraph += text[j] + " ";
        EXPECT_NE(paragraph.find("Shipped: " + shipped[key] + "."), std::string::npos) << paragraph;
    }
}

INSTANTIATE_TEST_SUITE_P(Staged, Installed, ::testing::Values("destdir", "deb"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param) == "deb" ? std::string("Package") : std::string("Destdir");
                         });

// The package itself: its name, its dependencies as dpkg-shlibdeps found
// them, and the files Debian asks for.
TEST(DebianPackage, NameControlAndDocumentation) {
    if (exists(STAGE + "/deb.skipped")) GTEST_SKIP() << read_file(STAGE + "/deb.skipped");
    std::map<std::string, std::string> control;
    for (const std::string& l : lines_of(read_file(STAGE + "/control"))) {
        size_t colon = l.find(": ");
        if (!l.empty() && l[0] != ' ' && colon != std::string::npos) control[l.substr(0, colon)] = l.substr(colon + 2);
    }
    EXPECT_EQ(control["Package"], "tarvo");
    EXPECT_EQ(control["Section"], "games");
    EXPECT_NE(control["Depends"].find("libc6"), std::string::npos) << control["Depends"];
    EXPECT_NE(control["Depends"].find("libstdc++6"), std::string::npos) << control["Depends"];
    std::string version = control["Version"];
    ASSERT_NE(version, "");

    Start s;
    s.cwd = STAGE;
    Result arch = run({"/bin/sh", "-c", "dpkg --print-architecture"}, s, "");
    std::string a = arch.out.substr(0, arch.out.find('\n'));
    EXPECT_EQ(control["Architecture"], a);
    EXPECT_TRUE(exists(STAGE + "/pkg/tarvo_" + version + "_" + a + ".deb"));

    // The changelog's newest entry is this version; both it and the
    // manual page are compressed, as Debian wants.
    std::string doc = STAGE + "/deb/usr/share/doc/tarvo";
    EXPECT_TRUE(exists(doc + "/copyright"));
    Result log = run({"/bin/sh", "-c", "gzip -dc '" + doc + "/changelog.gz'"}, s, "");
    EXPECT_EQ(log.status, 0);
    EXPECT_EQ(log.out.rfind("tarvo (" + version + ") ", 0), 0u) << log.out;
    EXPECT_EQ(shell("gzip -t '" + STAGE + "/deb/usr/share/man/man6/tarvo.6.gz'"), 0);

    // Every file of the package is one the install rule puts in place.
    std::string listed = read_file(STAGE + "/contents");
    for (const char* path : {"./usr/games/tarvo", "./usr/libexec/tarvo/tarvo", "./usr/share/games/tarvo/option.ini",
                             "./usr/share/man/man6/tarvo.6.gz", "./usr/share/games/plugins/xboard/tarvo.eng",
                             "./usr/share/games/plugins/logos/tarvo.png", "./usr/share/doc/tarvo/engines.conf"})
        EXPECT_NE(listed.find(std::string(" ") + path + "\n"), std::string::npos) << path;
    EXPECT_EQ(shell("cd '" + STAGE + "/deb' && find . -type f | sort > '" + STAGE + "/deb-files' && cd '" + STAGE +
                    "/destdir' && find . -type f | sort | cmp -s - '" + STAGE + "/deb-files'"),
              0)
        << "the package and the install rule hold different files";
}

}  // namespace
