/*
 * Ranks candidate names by how near they are to a typed one and turns the best into a hint.
 * didYouMean words what closestNames returns, or gives an empty string when nothing is near.
 * Lowercased copies serve for matching only, so the hint keeps each candidate's own spelling.
 */
#include "render/Suggestions.h"

#include <algorithm>
#include <vector>

namespace render
{
namespace
{
    // Levenshtein distance kept in two rows instead of a full table. Swapped letters cost two
    // substitutions, so "gian" to "gain" gives 2.
    int editDistance (const juce::String& a, const juce::String& b)
    {
        const auto n = static_cast<size_t> (b.length());
        std::vector<int> previous (n + 1), current (n + 1);
        for (size_t j = 0; j <= n; ++j)
            previous[j] = static_cast<int> (j);
        for (int i = 1; i <= a.length(); ++i)
        {
            current[0] = i;
            for (size_t j = 1; j <= n; ++j)
            {
                const int substitution = previous[j - 1] + (a[i - 1] == b[static_cast<int> (j) - 1] ? 0 : 1);
                current[j] = std::min ({ previous[j] + 1, current[j - 1] + 1, substitution });
            }
            std::swap (previous, current);
        }
        return previous[n];
    }
} // namespace

juce::StringArray closestNames (const juce::String& typed, const juce::StringArray& candidates)
{
    const auto query = typed.toLowerCase();
    std::vector<std::pair<int, juce::String>> ranked;
    for (const auto& candidate : candidates)
    {
        const auto name = candidate.toLowerCase();
        // Containment either way counts as a perfect match, so a short fragment still finds a long
        // name.
        const int distance = name.contains (query) || query.contains (name) ? 0 : editDistance (query, name);
        // Queries of up to 8 characters allow 2 edits, longer ones a third of their length: 12
        // allow 4.
        if (distance <= std::max (2, query.length() / 3))
            ranked.emplace_back (distance, candidate);
    }
    // Stable, so equal distances keep the candidates' order.
    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray closest;
    for (size_t i = 0; i < std::min<size_t> (3, ranked.size()); ++i)
        closest.add (ranked[i].second);
    return closest;
}

juce::String didYouMean (const juce::String& typed, const juce::StringArray& candidates)
{
    const auto closest = closestNames (typed, candidates);
    if (closest.isEmpty())
        return {};
    return " (did you mean \"" + closest.joinIntoString ("\", \"") + "\"?)";
}
} // namespace render
