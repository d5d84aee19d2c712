// The bytes that operator new holds, counted by replacing it in this test program alone, so a
// test can tell how much memory an operation holds at its peak, whatever the time it takes.
#pragma once
#include <cstddef>

// Starts watching: the peak is measured from the bytes held now.
void start_watching_allocations();
// The most bytes held above the start at any moment since.
size_t allocation_peak_above_start();
