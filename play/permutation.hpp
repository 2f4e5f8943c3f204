#pragma once
// The permutation by redraw that the dealing and the shuffle share.

// (arc4random() mod n) + 1, the remainder taken on the unsigned 32-bit value; n >= 1.
int DrawRank(int n);

// For values[1..n]: the later index j of the first equal pair (i < j, scanned i = 1..n-1,
// j = i+1..n), or 0 when all entries differ.
int FirstDuplicate(const int* values, int n);

// Redraws the later entry of the first equal pair of values[1..n] and scans again from the
// start until all differ: values[1..n] is then a permutation of 1 to n. A loop, not a
// recursion: the number of redraws has no bound.
void RedrawDuplicates(int* values, int n);
