// Inputs that drive the range sort of the interval-peak programs to a chosen
// depth. An adversary runs the sort on undecided values and fixes each value
// as late as possible, so that every partition splits off a single entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sortdepth {

// The deepest a run can be driven: the programs hold at most 10000
// intervals, and an array of count entries sorts at most count - 1 deep.
inline constexpr int maxDepth = 9999;

// Which array of times the adversary orders; the other array is written in
// ascending order and sorts only about log2(count) levels deep.
enum class Driven { starts, ends };

// Interval r (r = 0 to count - 1, in ascending order of time) runs from
// timeStep * r to timeStep * r + duration. So each interval overlaps only
// its neighbours, for three moments: the peak is 2 (1 for one interval),
// and every neighbour overlap from timeStep * r to timeStep * r + 2 is a
// period of it.
inline constexpr int timeStep = 3;
inline constexpr int duration = 5;

// The ranks 0 to depth in the order in which they make the range sort nest
// exactly `depth` levels deep (the first call counts as level 1).
std::vector<int> killerOrder(int depth);

// How many levels deep the range sort nests over these values.
int sortDepth(std::vector<int> values);

// The bytes of an "input.txt" of depth + 1 intervals, with CR LF line ends,
// whose driven array sorts exactly `depth` levels deep. depth is 0 to
// maxDepth. The programs sort the two arrays apart, so how the times are
// paired on the lines does not change the answer.
std::string killerInput(int depth, Driven driven);

}  // namespace sortdepth
