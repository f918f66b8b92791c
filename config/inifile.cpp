// The option file reader: "option.ini" in INI form, three sections.
//
// Lines are read into a fixed buffer of 1024 characters with TABs expanded
// to the next multiple of 8; a longer physical line is read as several
// lines.  Each section is looked up from the top of the file, so the
// sections may come in any order; only the first section of each name is
// read, and within it the last occurrence of a key wins.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "config/keys.h"
#include "config/options.h"

namespace {

constexpr int LINE_SIZE = 1024;

FILE* option_file;
char line[LINE_SIZE + 1];
char key[LINE_SIZE + 1];
char value[LINE_SIZE + 1];
char section_name[LINE_SIZE + 1];

enum LineKind { LINE_COMMENT, LINE_KEY_VALUE, LINE_HEADER, LINE_IGNORED };

// Reads one line into `line`; 0 at the end of the file.
int readline() {
    std::memset(line, ' ', LINE_SIZE);
    int pos = 0;
    for (;;) {
        int c = getc(option_file);
        if (c == EOF || c == '\n') {
            line[pos] = '\0';
            return c != EOF || pos > 0;
        }
        if (c == '\t') {
            pos = (pos & ~7) + 8;
        } else {
            line[pos++] = char(c);
        }
        if (pos >= LINE_SIZE) {
            line[LINE_SIZE] = '\0';
            return 1;
        }
    }
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void trim_trailing(char* s) {
    size_t n = std::strlen(s);
    while (n > 0 && is_blank(s[n - 1])) s[--n] = '\0';
}

// Classifies `line`.  A key/value line leaves its parts in `key` and
// `value`, a header its name in `section_name`.  The section search keeps
// trailing blanks and does not look for key/value lines.
LineKind classify(bool section_search) {
    if (!section_search) trim_trailing(line);
    char* rest = line;
    while (*rest == ' ') rest++;
    if (*rest == '\0' || *rest == '#' || *rest == ';') return LINE_COMMENT;

    if (!section_search) {
        if (char* eq = std::strchr(rest, '=')) {
            size_t n = size_t(eq - rest);
            for (size_t i = 0; i < n; i++) key[i] = char(std::tolower((unsigned char)rest[i]));
            key[n] = '\0';
            trim_trailing(key);

            const char* v = eq + 1;
            while (*v == ' ') v++;
            size_t m = std::strcspn(v, ";");
            std::memcpy(value, v, m);
            value[m] = '\0';
            trim_trailing(value);
            return LINE_KEY_VALUE;
        }
    }

    if (rest[0] == '[' && rest[1] != '\0' && rest[1] != ']') {
        size_t n = std::strcspn(rest + 1, "]");
        std::memcpy(section_name, rest + 1, n);
        section_name[n] = '\0';
        return LINE_HEADER;
    }
    return LINE_IGNORED;
}

// Positions the reader after the first header named `name` (any letter
// case); 0 when the file has none.
int findsection(const char* name) {
    std::rewind(option_file);
    while (readline()) {
        if (classify(true) == LINE_HEADER && strcasecmp(section_name, name) == 0) return 1;
    }
    return 0;
}

// The next key/value pair of the current section; 0 at its end (a header of
// any name, or the end of the file).
int nextoption() {
    while (readline()) {
        switch (classify(false)) {
        case LINE_KEY_VALUE: return 1;
        case LINE_HEADER: return 0;
        default: break;
        }
    }
    return 0;
}

// The number at the head of the text, read as the C library's atoi does
// (blanks, a sign, digits up to the first non-digit, 0 without digits),
// limited to the int range instead of overflowing.
int tonumber(const char* s) {
    while (std::isspace((unsigned char)*s)) s++;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    long long n = 0;
    while (*s >= '0' && *s <= '9') {
        n = n * 10 + (*s++ - '0');
        if (n > (long long)INT_MAX + 1) n = (long long)INT_MAX + 1;
    }
    if (negative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    return int(n);
}

// Stores every known key of one section.
void readsection(const char* name, OptionSection section) {
    if (!findsection(name)) return;
    while (nextoption()) {
        for (int i = 0; i < option_key_count; i++) {
            const OptionKey& k = option_keys[i];
            if (k.section != section || std::strcmp(k.name, key) != 0) continue;
            int n = tonumber(value);
            if (k.type == OPTION_FLAG) *static_cast<uint8_t*>(k.variable) = uint8_t(n);
            else *static_cast<int*>(k.variable) = n;
        }
    }
}

// Opens the option file for reading; nullptr when it cannot be opened or is
// not a plain file (a directory reads as empty, a named pipe would wait for
// a writer for good).
FILE* openoptions(const char* path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    FILE* f = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) f = fdopen(fd, "r");
    if (!f) close(fd);
    return f;
}

}  // namespace

void readoptionsfrom(const char* path) {
    clearoptions();
    std::printf("Load option file...");
    option_file = openoptions(path);
    if (!option_file) {
        std::printf("cannot open option file.\n");
        return;
    }
    readsection("General", SECTION_GENERAL);
    readsection("Search", SECTION_SEARCH);
    if (!findsection("Evaluation")) {
        std::fclose(option_file);
        option_file = nullptr;
        std::printf("done\n");
        return;
    }
    readsection("Evaluation", SECTION_EVALUATION);
    std::fclose(option_file);
    option_file = nullptr;

    setpiecevalues();
    std::printf("done\n");
}

void readoptions() { readoptionsfrom("option.ini"); }
