#pragma once

#include "state/SlotSettings.h"

#include <vector>

namespace halyard
{
// The whole two-slot state at one moment.
struct UndoSnapshot
{
    SlotSettings current; // the active slot
    SlotSettings other;
    int activeSlot = 0;
};

bool operator== (const UndoSnapshot& a, const UndoSnapshot& b);

// Up to 64 snapshots, oldest first, and the current one from which undo and redo move.
class UndoHistory
{
public:
    static constexpr size_t capacity = 64;

    void clear();

    // Appends the snapshot after the current entry, dropping any entries after it, unless it
    // equals the current entry.
    void record (const UndoSnapshot& snapshot);

    // The entry before or after the current one, which becomes current; nullptr at either end.
    const UndoSnapshot* stepBack();
    const UndoSnapshot* stepForward();

    bool isEmpty() const noexcept { return entries.empty(); }
    bool hasEntryBefore() const noexcept { return index > 0; }
    bool hasEntryAfter() const noexcept { return index >= 0 && static_cast<size_t> (index) + 1 < entries.size(); }
    const UndoSnapshot& currentEntry() const { return entries[static_cast<size_t> (index)]; }
    size_t size() const noexcept { return entries.size(); }

private:
    std::vector<UndoSnapshot> entries;
    int index = -1;
};
} // namespace halyard
