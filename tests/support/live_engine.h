// The real engine as a running process over pipes: lines go in whenever the
// test wants, output is read line by line with a deadline.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/support.h"

struct LiveEngine {
    using Clock = std::chrono::steady_clock;
    pid_t pid = -1;
    int to_engine = -1;
    int from_engine = -1;
    std::string pending;  // output read but not yet returned as lines

    void start(const std::string& dir = "") { pid = spawn_engine(dir, &to_engine, &from_engine); }

    // Writes the text whole; false when the engine no longer reads.
    bool send(const std::string& text) {
        size_t done = 0;
        while (done < text.size()) {
            ssize_t w = write(to_engine, text.data() + done, text.size() - done);
            if (w <= 0) return false;
            done += size_t(w);
        }
        return true;
    }

    // The next whole output line, or false when none came within `seconds`
    // (or the engine closed its output).
    bool line(std::string& out, double seconds) {
        auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            size_t nl = pending.find('\n');
            if (nl != std::string::npos) {
                out = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{from_engine, POLLIN, 0};
            if (poll(&p, 1, int(left)) <= 0) continue;
            char buf[4096];
            ssize_t r = read(from_engine, buf, sizeof buf);
            if (r <= 0) return false;
            pending.append(buf, size_t(r));
        }
    }

    // Reads lines until one starts with `prefix`; the lines before it go to
    // `before`.  False on timeout.
    bool until(const std::string& prefix, std::string& found, double seconds,
               std::vector<std::string>* before = nullptr) {
        auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            double left = std::chrono::duration<double>(deadline - Clock::now()).count();
            if (left <= 0 || !line(found, left)) return false;
            if (found.rfind(prefix, 0) == 0) return true;
            if (before) before->push_back(found);
        }
    }

    // Waits for the process to end by itself; its exit status (128 + signal
    // when killed), or -1 when it was still running after `seconds` (it is
    // then killed).
    int wait(double seconds) {
        if (pid < 0) return -1;
        auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        int st = 0;
        bool ended = true;
        while (waitpid(pid, &st, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &st, 0);
                ended = false;
                break;
            }
            usleep(10000);
        }
        if (to_engine >= 0) close(to_engine);
        close(from_engine);
        to_engine = from_engine = -1;
        pid = -1;
        if (!ended) return -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }

    // Ends the engine with "quit" (killing it if it does not end).
    int finish() {
        if (pid < 0) return -1;
        if (to_engine >= 0) {
            (void)!write(to_engine, "quit\n", 5);
            close(to_engine);
            to_engine = -1;
        }
        return wait(30);
    }

    ~LiveEngine() { finish(); }
};
