// The search's per-ply records.
#include "search/plystack.h"

PlyRecord ply_stack[MAX_PLY];

void clearkillers() {
    for (PlyRecord& r : ply_stack) r.killers = KillerSlot{};
}
