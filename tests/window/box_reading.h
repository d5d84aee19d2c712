// A box read off the screen as a user reads it: its caption and each line of its text a band of
// dark pixels as wide as the text in the server's "fixed" font, starting where the caption does,
// none cut at the box's edge, the box wider than its caption.
#pragma once
#include <string>
#include <vector>

// Looks at the screen until the box reads whole (it paints itself again each time it comes back
// over a window, and may still be following its owner as it grows); the faults that remain are
// the test's failures, and a failing test keeps the screen and the box as pictures. `lines`: the
// caption, then the text's lines that are not empty.
void expect_box_reads_whole(const std::string& display, unsigned long box, const std::vector<std::string>& lines);
