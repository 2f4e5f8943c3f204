#pragma once
// The permutation by redraw that the dealing and the shuffle share.
#include <cstdint>
#include <vector>

// (arc4random() mod n) + 1, the remainder taken on the unsigned 32-bit value; n >= 1.
int DrawRank(int n);

// For values[1..n]: the later index j of the first equal pair (i < j, scanned i = 1..n-1,
// j = i+1..n), or 0 when all entries differ.
int FirstDuplicate(const int* values, int n);

// Keeps the answer of FirstDuplicate for values[1..n] while single entries are rewritten,
// in a few steps per rewrite instead of a scan of all pairs, so that the redraw loop costs
// about as much as its draws. Entries outside 1..n fall back to the scan of all pairs.
class DuplicateTracker {
 public:
  // Reads values[1..n]; the array must stay alive and change only through changed().
  DuplicateTracker(const int* values, int n);
  // FirstDuplicate(values, n) for the values as they are now.
  int first() const;
  // Tells that values[j] has just been rewritten; it held old before.
  void changed(int j, int old);

 private:
  void add(int j, int v);
  void remove(int j, int v);
  int nextOf(int v, int after) const;
  void mark(int i, bool repeated);

  const int* values_;
  int n_;
  bool inRange_ = true;
  // Per value: how often it occurs, and its first and second index.
  std::vector<int> count_, first_, second_;
  // Bit i set when index i is the first index of a value that occurs again.
  std::vector<std::uint64_t> repeatedFirst_;
};

// Redraws the later entry of the first equal pair of values[1..n] and scans again from the
// start until all differ: values[1..n] is then a permutation of 1 to n. A loop, not a
// recursion: the number of redraws has no bound.
void RedrawDuplicates(int* values, int n);
