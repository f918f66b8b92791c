// Zobrist keys: 1024 random numbers kept in "zobrist.dat" so that every run
// hashes positions the same way.
#include "board/zobrist.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "board/tables.h"
#include "config/options.h"
#include "position/position.h"

uint64_t zobrist_piece[2][8][64];
uint64_t zobrist_ep[64];
uint64_t zobrist_castle[16];
uint64_t zobrist_side;

static const char* const KEY_FILE = "zobrist.dat";

// One 64-bit number from five successive rand() draws of 31 bits each.
uint64_t rand64() {
    uint64_t r1 = (uint64_t)rand();
    uint64_t r2 = (uint64_t)rand();
    uint64_t r3 = (uint64_t)rand();
    uint64_t r4 = (uint64_t)rand();
    uint64_t r5 = (uint64_t)rand();
    return r1 ^ (r2 << 15) ^ (r3 << 30) ^ (r4 << 45) ^ (r5 << 60);
}

// Reads the 1024 keys, 8 little-endian bytes each, in file order.
// Returns 0 at the first read that does not deliver 8 bytes.
static int readkeys(FILE* f) {
    uint64_t* key = &zobrist_piece[0][0][0];
    for (int n = 0; n < 2 * 8 * 64; n++) {
        unsigned char b[8];
        if (fread(b, 8, 1, f) != 1) return 0;
        uint64_t v = 0;
        for (int i = 7; i >= 0; i--) v = (v << 8) | b[i];
        key[n] = v;
    }
    return 1;
}

// Opens the key file for reading.  Returns nullptr when it cannot be opened
// (it is then built anew); sets *other when the name belongs to something
// that is not a plain file (a directory, a named pipe, a device), which is
// never read: a pipe without a writer would stall the start for good.
static FILE* openkeys(int* other) {
    *other = 0;
    int fd = open(KEY_FILE, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *other = 1;
        return nullptr;
    }
    FILE* f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

// Writes the 1024 keys, 8 little-endian bytes each; 0 on any write error.
static int writekeys(FILE* f) {
    const uint64_t* key = &zobrist_piece[0][0][0];
    int ok = 1;
    for (int n = 0; n < 2 * 8 * 64; n++) {
        unsigned char b[8];
        for (int i = 0; i < 8; i++) b[i] = (unsigned char)(key[n] >> (8 * i));
        if (fwrite(b, 8, 1, f) != 1) ok = 0;
    }
    if (fflush(f) != 0) ok = 0;
    return ok;
}

// Loads the keys from "zobrist.dat", or creates the file with fresh keys
// when it is missing; a short file is removed and rebuilt, and after five
// failed attempts the keys are built in memory only.  Exits with status 1
// when a new file cannot be created.
void initzobrist() {
    uint64_t* key = &zobrist_piece[0][0][0];
    int failures = 0;
    for (;;) {
        if (verbose) fputs("Init Zobrist number...", stdout);
        int other = 0;
        FILE* f = openkeys(&other);
        if (f || other) {
            if (f && readkeys(f)) {
                fclose(f);
                break;
            }
            puts("I/O error reading zobrist data file.");
            // Remove the short file (no command interpreter involved); when
            // that works the next attempt builds a new one.  Anything else
            // of that name is left alone.
            if (f) {
                fclose(f);
                unlink(KEY_FILE);
            }
            if (++failures < 5) continue;
            puts("Error recreating zobrist random number data file.  Recreating memory version.");
            for (int n = 0; n < 2 * 8 * 64; n++) key[n] = rand64();
            break;
        }

        if (verbose) fputs("building...", stdout);
        srand((unsigned)time(nullptr));
        f = fopen(KEY_FILE, "wb");
        if (!f) {
            puts("Fatal error opening zobrist.dat data file.");
            puts("Check permissions in this directory.");
            exit(1);
        }
        for (int n = 0; n < 2 * 8 * 64; n++) key[n] = rand64();
        // A file that could not be written whole (a full disk) is removed
        // again, so that no later start reads a part of it; the keys in
        // memory serve this run.
        int written = writekeys(f);
        if (fclose(f) != 0) written = 0;
        if (!written) unlink(KEY_FILE);
        break;
    }

    // The entries of piece code 0 never stand on the board; they supply the
    // en passant, castling and side keys.
    for (int i = 0; i < 64; i++) zobrist_ep[i] = zobrist_piece[BLACK][0][i];
    for (int i = 0; i < 16; i++) zobrist_castle[i] = zobrist_piece[WHITE][0][i];
    zobrist_side = zobrist_piece[WHITE][0][20];
    if (verbose) fputs("done\n", stdout);
}

// Sets hash_key from the piece lists, castling rights, en passant square
// and side to move, from scratch.
void computekey() {
    uint64_t k = 0;
    for (int c = BLACK; c <= WHITE; c++)
        for (int i = 0; i < 16; i++) {
            if (!piece_list[c][i].present) continue;
            int q = piece_list[c][i].square;
            k ^= zobrist_piece[c][board[q].piece & 7][square_index[q]];
        }
    k ^= zobrist_castle[castle_rights & 15];
    k ^= zobrist_ep[square_index[ep_square]];
    if (side == WHITE) k ^= zobrist_side;
    hash_key = k;
}
