// Files and the real binary over pipes, for the test suites.

#include "tests/support/support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

// Reads in binary mode, so NULs and line ends come back as stored. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the integer after `key=` in the directory's option.ini. When the key is missing it
// returns false and leaves the file unwritten.
bool set_option_value(const std::string& dir, const std::string& key, const std::string& to) {
    const std::string path = dir + "/option.ini";
    // The added newline lets a key on the very first line match too, since the search text is
    // "\nkey=". Anchoring at a line start also keeps a longer key that ends in the same letters
    // from matching. The newline is cut off again before writing.
    std::string ini(1, '\n');
    ini.append(read_file(path));
    std::string start(1, '\n');
    start.append(key).append(1, '=');
    const size_t at = ini.find(start);
    if (at == std::string::npos) return false;
    const size_t from = at + start.size();
    // Only the run of digits and minus signs is replaced: "verbose=0" with `to` "1" becomes
    // "verbose=1", and whatever follows on the line stays. With no number there, `to` is inserted.
    size_t end = from;
    while (end < ini.size() && (ini[end] == '-' || (ini[end] >= '0' && ini[end] <= '9'))) end++;
    ini.replace(from, end - from, to);
    write_file(path, ini.substr(1));
    return true;
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// Asking twice for one name in the same process empties the first directory. The name goes into a
// shell command between single quotes, so it must not contain one.
std::string make_work_dir(const std::string& name, bool with_options, bool with_keys) {
    // One directory per test process: the test runner may run two tests of
    // the same suite at once, and each empties its directory first.
    std::string dir = std::string(TARVO_TEST_DIR) + "/work-" + name + "-" + std::to_string(getpid());
    std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
    // Removed again when the test process ends (not when a child forked
    // by a test exits).
    static std::vector<std::string> made;
    static pid_t owner = 0;
    // Only the first call finds the list empty, so the handler is registered once. `made` is
    // constructed before that, so it is still alive when the handler runs.
    if (made.empty()) {
        owner = getpid();
        std::atexit([] {
            if (getpid() != owner) return;
            for (const std::string& d : made) (void)!std::system(("rm -rf '" + d + "'").c_str());  // best effort
        });
    }
    made.push_back(dir);
    if (with_options) write_file(dir + "/option.ini", read_file(std::string(TARVO_TEST_DIR) + "/option.ini"));
    if (with_keys) write_file(dir + "/zobrist.dat", read_file(std::string(TARVO_TEST_DIR) + "/zobrist.dat"));
    return dir;
}

// The caller owns both returned descriptors and must reap the process.
pid_t spawn_engine(const std::string& dir, int* to_engine, int* from_engine) {
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) std::abort();
    pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        // If the engine kept a copy of its input's write end, it would never see end of input.
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        if (chdir(dir.empty() ? TARVO_TEST_DIR : dir.c_str()) != 0) _exit(126);
        execl(TARVO_BINARY, TARVO_BINARY, (char*)nullptr);
        _exit(127);
    }
    // Likewise, a write end of the output left open here would keep a reader from ever getting end
    // of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    // Writing to an engine that has ended then fails with EPIPE instead of killing the test
    // process.
    signal(SIGPIPE, SIG_IGN);
    *to_engine = in_pipe[1];
    *from_engine = out_pipe[0];
    return pid;
}

EngineRun run_engine(const std::string& input, const std::string& dir, int timeout_s) {
    int in_pipe[2], out_pipe[2];
    pid_t pid = spawn_engine(dir, &in_pipe[1], &out_pipe[0]);
    // Feed the input and collect the output together, so that neither side
    // blocks on a full pipe.
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
    std::string out;
    size_t written = 0;
    bool in_open = true;
    if (input.empty()) {
        close(in_pipe[1]);
        in_open = false;
    }
    time_t deadline = time(nullptr) + timeout_s;
    for (;;) {
        fd_set rd, wr;
        FD_ZERO(&rd);
        FD_ZERO(&wr);
        FD_SET(out_pipe[0], &rd);
        if (in_open) FD_SET(in_pipe[1], &wr);
        timeval tv{1, 0};
        // The one-second limit wakes the loop even when the engine is silent, so the deadline
        // below is still checked.
        int n = select((in_open ? std::max(in_pipe[1], out_pipe[0]) : out_pipe[0]) + 1, &rd, &wr, nullptr, &tv);
        if (n < 0 && errno != EINTR) break;
        if (in_open && FD_ISSET(in_pipe[1], &wr)) {
            ssize_t w = write(in_pipe[1], input.data() + written, input.size() - written);
            if (w > 0) written += size_t(w);
            // The engine no longer reads: the rest of the input is dropped, while its output is
            // still collected.
            if (w < 0 && errno != EAGAIN) written = input.size();
            if (written >= input.size()) {
                close(in_pipe[1]);
                in_open = false;
            }
        }
        if (FD_ISSET(out_pipe[0], &rd)) {
            char buf[4096];
            ssize_t r = read(out_pipe[0], buf, sizeof buf);
            if (r == 0) break;
            if (r > 0) out.append(buf, size_t(r));
        }
        if (time(nullptr) > deadline) {
            kill(pid, SIGKILL);
            break;
        }
    }
    if (in_open) close(in_pipe[1]);
    close(out_pipe[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    // An exit status of 1 stays 1; a run killed at the deadline by SIGKILL (9) gives 137.
    int status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return {out, status};
}
