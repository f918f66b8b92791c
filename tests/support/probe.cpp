// Reads the position out of a running engine process: the addresses of the
// engine's globals come from the binary's symbol table, moved by the
// distance at which the process was loaded (nothing when the engine is
// linked at a fixed address), and the bytes from /proc/<pid>/mem, which a
// parent may read from its child.  The engine must be idle, waiting for
// input, while it is read.

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "board/makemove.h"
#include "position/position.h"
#include "tests/support/support.h"

namespace {

// Symbol name -> address, from nm; LTO may add a ".lto_priv.N" suffix.
const std::map<std::string, unsigned long>& symbols() {
    static std::map<std::string, unsigned long> table;
    static bool loaded = false;
    if (loaded) return table;
    loaded = true;
    std::string cmd = std::string("nm '") + TARVO_BINARY + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return table;
    char line[512];
    while (fgets(line, sizeof line, p)) {
        unsigned long addr;
        char type, name[400];
        if (sscanf(line, "%lx %c %399s", &addr, &type, name) != 3) continue;
        std::string n = name;
        size_t dot = n.find('.');
        if (dot != std::string::npos) n = n.substr(0, dot);
        if (type == 'B' || type == 'b' || type == 'D' || type == 'd') table.emplace(n, addr);
    }
    pclose(p);
    return table;
}

// How far the process `pid` was loaded from the addresses of the binary's
// symbol table: the entry point the kernel gave the process (AT_ENTRY in
// /proc/<pid>/auxv) less the one in the binary's ELF header.
bool load_bias(pid_t pid, unsigned long& bias, std::string& error) {
    Elf64_Ehdr header;
    int elf = open(TARVO_BINARY, O_RDONLY);
    bool read_header = elf >= 0 && pread(elf, &header, sizeof header, 0) == ssize_t(sizeof header);
    if (elf >= 0) close(elf);
    if (!read_header) {
        error = std::string("cannot read the ELF header of ") + TARVO_BINARY;
        return false;
    }
    const std::string path = "/proc/" + std::to_string(pid) + "/auxv";
    int auxv = open(path.c_str(), O_RDONLY);
    if (auxv < 0) {
        error = "cannot open " + path + ": " + strerror(errno);
        return false;
    }
    Elf64_auxv_t entry;
    bool found = false;
    while (!found && read(auxv, &entry, sizeof entry) == ssize_t(sizeof entry) && entry.a_type != AT_NULL)
        found = entry.a_type == AT_ENTRY;
    close(auxv);
    if (!found) {
        error = "no entry point in " + path;
        return false;
    }
    bias = entry.a_un.a_val - header.e_entry;
    return true;
}

bool readat(int fd, unsigned long bias, const char* name, void* out, size_t size, std::string& error) {
    auto it = symbols().find(name);
    if (it == symbols().end()) {
        error = std::string("no symbol ") + name + " in " + TARVO_BINARY;
        return false;
    }
    if (pread(fd, out, size, off_t(it->second + bias)) != ssize_t(size)) {
        error = std::string("cannot read ") + name + ": " + strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool read_engine_state(pid_t pid, EngineState& s, std::string& error) {
    const std::string path = "/proc/" + std::to_string(pid) + "/mem";
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        error = "cannot open " + path + ": " + strerror(errno);
        return false;
    }
    static UndoRecord records[GAME_HISTORY_LIMIT];
    unsigned long b = 0;
    bool ok = load_bias(pid, b, error) && readat(fd, b, "board", s.board, sizeof s.board, error) &&
              readat(fd, b, "side", &s.side, sizeof s.side, error) &&
              readat(fd, b, "hash_key", &s.hash_key, sizeof s.hash_key, error) &&
              readat(fd, b, "fifty_count", &s.fifty_count, sizeof s.fifty_count, error) &&
              readat(fd, b, "history_len", &s.history_len, sizeof s.history_len, error) &&
              readat(fd, b, "castle_rights", &s.castle_rights, sizeof s.castle_rights, error) &&
              readat(fd, b, "ep_square", &s.ep_square, sizeof s.ep_square, error) &&
              readat(fd, b, "engine_side", &s.engine_side, sizeof s.engine_side, error);
    if (ok && (s.history_len < 0 || s.history_len > GAME_HISTORY_LIMIT)) {
        error = "history_len out of range: " + std::to_string(s.history_len);
        ok = false;
    }
    if (ok) ok = readat(fd, b, "undo_stack", records, sizeof(UndoRecord) * size_t(s.history_len), error);
    if (ok) {
        s.keys.clear();
        for (int i = 0; i < s.history_len; i++) s.keys.push_back(records[i].key);
    }
    close(fd);
    return ok;
}
