#pragma once
// Heap allocations made so far by the benchmark program (every operator new is counted).
long AllocationCount();
