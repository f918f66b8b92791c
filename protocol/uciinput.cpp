// The UCI loop's input.  Standard input is read with read(2) on its
// descriptor, never through stdio, so that what select reports and what has
// been read never disagree: every byte read is either in the partial line or
// in the queue of whole lines.  The queue is one block of text, each entry a
// state byte (waiting or taken), the line and a NUL; entries leave it from
// the front, and those a search took out of the middle are skipped there.
#include "protocol/uciinput.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "search/clock.h"

namespace {

constexpr char WAITING = 1, TAKEN = 0;

// Short lines ("stop", "isready", "quit") still find room when long ones
// have filled the queue.
constexpr int SHORT_LINE = 64, SHORT_ROOM = 1 << 16;

char queue[UCI_WAITING_BYTES + SHORT_ROOM];
int head = 0;        // first entry not yet handed to the loop
int scan = 0;        // the entry the search's walk stands on
int tail = 0;        // end of the last entry
bool holes = false;  // entries were taken out of the middle since the last squeeze

char partial[UCI_LINE];  // the text of the line being read, up to its newline
int partial_len = 0;
int line_len = 0;       // bytes of that line so far, a NUL and what follows it included
bool overlong = false;  // the line is longer than UCI_LINE - 1 bytes: none of it runs
bool cut = false;       // it held a NUL: its text ends there
bool ended = false;
int quit_lines = 0;  // waiting lines whose first word is "quit"

char block[1 << 16];

bool isquit(const char* line) {
    while (*line == ' ' || *line == '\t') ++line;
    return strncmp(line, "quit", 4) == 0 && (line[4] == 0 || line[4] == ' ' || line[4] == '\t' || line[4] == '\r');
}

// The entry after the one at offset e.
int after(int e) { return e + 1 + int(strlen(queue + e + 1)) + 1; }

// Moves the waiting entries to the front of the queue, without the gap
// that the lines handed out left there and the holes of those taken out of
// the middle; the walk keeps its place.
void squeeze() {
    int to = 0, walk = -1;
    for (int e = head; e < tail;) {
        const int next = after(e);
        if (e == scan) walk = to;
        if (queue[e] == WAITING) {
            if (to != e) memmove(queue + to, queue + e, size_t(next - e));
            to += next - e;
        }
        e = next;
    }
    head = 0;
    scan = walk >= 0 ? walk : to;
    tail = to;
    holes = false;
}

// A whole line has been read: into the queue, unless it cannot be run.
void endline() {
    if (overlong) {
        fputs("info string Line too long, ignored\n", stdout);
    } else {
        while (partial_len > 0 && partial[partial_len - 1] == '\r') partial_len--;
        const int need = partial_len + 2;
        const int limit = partial_len <= SHORT_LINE ? int(sizeof queue) : UCI_WAITING_BYTES;
        if (tail + need > limit && (head > 0 || holes)) squeeze();
        if (tail + need > limit) {
            partial[partial_len < 40 ? partial_len : 40] = 0;
            printf("info string Too many lines waiting; ignored: %s\n", partial);
        } else {
            queue[tail] = WAITING;
            memcpy(queue + tail + 1, partial, size_t(partial_len));
            queue[tail + 1 + partial_len] = 0;
            tail += need;
            if (isquit(queue + tail - need + 1)) quit_lines++;
        }
    }
    partial_len = line_len = 0;
    overlong = cut = false;
}

// Cuts n bytes just read into lines.
void take(const char* bytes, ssize_t n) {
    for (ssize_t i = 0; i < n; i++) {
        const char c = bytes[i];
        if (c == '\n') {
            endline();
        } else if (line_len == UCI_LINE - 1) {
            overlong = true;
        } else {
            line_len++;
            if (c == 0) cut = true;
            else if (!cut) partial[partial_len++] = c;
        }
    }
}

// One read of standard input, which waits when nothing is there.  0 at end
// of input (a last line without its newline is then taken whole).
int readonce() {
    if (ended) return 0;
    ssize_t n;
    do n = read(0, block, sizeof block);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        if (line_len > 0 || overlong) endline();
        ended = true;
        return 0;
    }
    take(block, n);
    return 1;
}

// Skips the entries taken out of the middle of the queue.
void skiptaken(int* e) {
    while (*e < tail && queue[*e] == TAKEN) *e = after(*e);
}

}  // namespace

void inputreset() {
    head = scan = tail = 0;
    partial_len = line_len = 0;
    overlong = cut = ended = false;
    quit_lines = 0;
    holes = false;
}

void inputpoll() {
    if (!ended && inputready()) readonce();
}

int inputblock() { return readonce(); }

int inputended() { return ended ? 1 : 0; }

int quitwaiting() { return quit_lines > 0 ? 1 : 0; }

const char* inputnext() {
    skiptaken(&head);
    if (head >= tail) {
        head = scan = tail = 0;
        return nullptr;
    }
    const char* line = queue + head + 1;
    if (isquit(line)) quit_lines--;
    queue[head] = TAKEN;
    head = after(head);
    if (scan < head) scan = head;
    return line;
}

void inputrestart() { scan = head; }

const char* inputlook() {
    skiptaken(&scan);
    return scan < tail ? queue + scan + 1 : nullptr;
}

void inputkeep() {
    if (scan < tail) scan = after(scan);
}

void inputtake() {
    if (scan >= tail) return;
    if (isquit(queue + scan + 1)) quit_lines--;
    queue[scan] = TAKEN;
    holes = true;
    scan = after(scan);
}
