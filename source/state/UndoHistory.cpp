/*
 * Keeps the snapshots in one list with an index on the current one, -1 when empty; stepping moves
 * only the index, while recording cuts the list behind it.
 */
#include "state/UndoHistory.h"

namespace halyard
{
bool operator== (const UndoSnapshot& a, const UndoSnapshot& b)
{
    return a.activeSlot == b.activeSlot && a.current == b.current && a.other == b.other;
}

void UndoHistory::clear()
{
    entries.clear();
    index = -1;
}

void UndoHistory::record (const UndoSnapshot& snapshot)
{
    if (index >= 0 && currentEntry() == snapshot)
        return;

    // With five entries and index 2, entries 3 and 4 go and the new one becomes entry 3.
    entries.erase (entries.begin() + (index + 1), entries.end());
    entries.push_back (snapshot);
    if (entries.size() > capacity)
        entries.erase (entries.begin());
    index = static_cast<int> (entries.size()) - 1;
}

// The pointer leads into the vector, so a later record or clear can invalidate it.
const UndoSnapshot* UndoHistory::stepBack()
{
    if (! hasEntryBefore())
        return nullptr;
    return &entries[static_cast<size_t> (--index)];
}

const UndoSnapshot* UndoHistory::stepForward()
{
    if (! hasEntryAfter())
        return nullptr;
    return &entries[static_cast<size_t> (++index)];
}
} // namespace halyard
