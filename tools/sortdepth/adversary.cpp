#include "adversary.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace sortdepth {
namespace {

// The range sort of the programs, step for step, over any entries and any
// order. less(x, y, pivot) is asked with the pivot value as x or as y.
// Returns the deepest level reached below and at this one.
template <typename Less>
int sortRange(std::vector<int>& a, int lo, int hi, int level, Less& less) {
  const int pivot = a[static_cast<std::size_t>((lo + hi) / 2)];
  int up = lo;
  int down = hi;
  do {
    while (less(a[static_cast<std::size_t>(up)], pivot, pivot)) ++up;
    while (less(pivot, a[static_cast<std::size_t>(down)], pivot)) --down;
    if (up <= down) {
      std::swap(a[static_cast<std::size_t>(up)], a[static_cast<std::size_t>(down)]);
      ++up;
      --down;
    }
  } while (up <= down);
  int deepest = level;
  if (lo < down) deepest = std::max(deepest, sortRange(a, lo, down, level + 1, less));
  if (up < hi) deepest = std::max(deepest, sortRange(a, up, hi, level + 1, less));
  return deepest;
}

// Entries 1 to count of a, as the programs sort them.
template <typename Less>
int sortEntries(std::vector<int>& a, Less& less) {
  const int count = static_cast<int>(a.size()) - 1;
  return count >= 2 ? sortRange(a, 1, count, 1, less) : 0;
}

constexpr int undecided = INT_MAX;

}  // namespace

std::vector<int> killerOrder(int depth) {
  if (depth < 0 || depth > maxDepth) throw std::out_of_range("depth must be 0 to 9999");
  const int count = depth + 1;
  // The sort moves the entries' identities (their first positions, 1 to
  // count); value[id] is undecided until the adversary fixes it.
  std::vector<int> value(static_cast<std::size_t>(count) + 1, undecided);
  std::vector<int> entries(static_cast<std::size_t>(count) + 1);
  std::iota(entries.begin(), entries.end(), 0);
  int nextRank = 0;
  // A comparison of two undecided values fixes the pivot as the smallest of
  // all values still undecided: every other entry of the range is then
  // larger, and the partition can split off nothing but the pivot.
  auto adversary = [&](int x, int y, int pivot) {
    int& pivotValue = value[static_cast<std::size_t>(pivot)];
    if (value[static_cast<std::size_t>(x)] == undecided &&
        value[static_cast<std::size_t>(y)] == undecided) {
      pivotValue = nextRank++;
    }
    return value[static_cast<std::size_t>(x)] < value[static_cast<std::size_t>(y)];
  };
  sortEntries(entries, adversary);
  // Whatever was never compared takes the ranks that are left.
  for (std::size_t id = 1; id < value.size(); ++id) {
    if (value[id] == undecided) value[id] = nextRank++;
  }
  return {value.begin() + 1, value.end()};
}

int sortDepth(std::vector<int> values) {
  values.insert(values.begin(), INT_MIN);  // entry 0, never sorted
  auto ascending = [](int x, int y, int) { return x < y; };
  return sortEntries(values, ascending);
}

std::string killerInput(int depth, Driven driven) {
  const std::vector<int> order = killerOrder(depth);
  if (sortDepth(order) != depth) throw std::logic_error("the adversary missed its depth");
  const int count = depth + 1;
  std::string text = std::to_string(count) + "\r\n";
  for (int k = 0; k < count; ++k) {
    const int drivenRank = order[static_cast<std::size_t>(k)];
    const int start = timeStep * (driven == Driven::starts ? drivenRank : k);
    const int end = timeStep * (driven == Driven::ends ? drivenRank : k) + duration;
    text += std::to_string(start) + " " + std::to_string(end) + "\r\n";
  }
  return text;
}

}  // namespace sortdepth
