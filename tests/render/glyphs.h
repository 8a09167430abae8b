// Glyph pictures worked out by hand from the font's stroke strings, one
// '#' per pixel the pen draws, column 0 at the cell origin unless noted.
#pragma once

#include "render_support.h"

namespace rendertest {

// "bd1d3u3erfd3u1l": the left stroke goes back up before the top, the bar
// is only the two pixels of "u1l".
inline const Rows kA = {".##.", "#..#", "#..#", "#.##", "#..#"};
inline const Rows kB = {"##..", "#.#.", "###.", "#..#", "###."};
inline const Rows kC = {".##", "#..", "#..", "#..", ".##"};
inline const Rows kD = {"##.", "#.#", "#.#", "#.#", "##."};
inline const Rows kE = {"###", "#..", "###", "#..", "###"};
inline const Rows kI = {"###", ".#.", ".#.", ".#.", "###"};
inline const Rows kL = {"#..", "#..", "#..", "#..", "###"};
inline const Rows kQ = {".###.", "#...#", "#...#", "#.#.#", ".###.", "....#"};
inline const Rows kV = {"#.#", "#.#", "#.#", "#.#", ".#."};
inline const Rows kW = {"#...#", "#...#", "#...#", "#.#.#", ".#.#."};
inline const Rows kX = {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"};
inline const Rows kQuestion = {".##.", "#..#", "..#.", "..#.", "..#."};
inline const Rows kStar = {"..#..", ".###.", "#####", ".###.", "..#.."};
inline const Rows kDot = {"..", "..", "..", ".#", ".#"};
inline const Rows kUnderscore = {"....", "....", "....", "....", "####"};
// Columns -3 to 0 of the cell.
inline const Rows kZ = {"####", "..#.", ".#..", "#...", "####"};
// Columns -1 to 0 of the cell.
inline const Rows kOne = {".#", "##", ".#", ".#", ".#"};
// "!": bar and dot in the ink (kBang), then two black pixels (kBangBlack).
inline const Rows kBang = {".#", ".#", ".#", "..", ".#"};
inline const Rows kBangBlack = {"..", "..", "..", "..", "..", ".#", ".#"};
// "//" draws "br3dg3".
inline const Rows kSlash = {"...#", "...#", "..#.", ".#..", "#..."};

// Two pixels per unit.
inline const Rows kL2 = {"#....", "#....", "#....", "#....", "#....", "#....", "#....", "#....", "#####"};
inline const Rows kV2 = {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."};
inline const Rows kW2 = {"#.......#", "#.......#", "#.......#", "#.......#", "#.......#",
                         "#.......#", "#...#...#", ".#.#.#.#.", "..#...#.."};
inline const Rows kSlash2 = {"......#", "......#", "......#", ".....#.", "....#..", "...#...", "..#....", ".#.....", "#......"};
inline const Rows kE2 = {"#####", "#....", "#....", "#....", "#####", "#....", "#....", "#....", "#####"};

}  // namespace rendertest
