// A run of the desktop as an animated GIF: one frame for each change of the
// screen, shown for as long as the run took until the next change. The 16
// colours are the GIF's palette, so a pixel's value is its colour number,
// as in the PNG screens; each frame holds only the rectangle that changed
// since the frame before (GIF's own frame rectangles), so a long session
// stays small. The movie is encoded in memory as it goes and written as a
// whole file at the end, so a failure never leaves half a GIF behind.
//
// Time is the host's to give: each MovieTick says how many milliseconds of
// the run have passed. GIF counts in hundredths of a second, and viewers
// show frames shorter than two hundredths slower than asked, so changes
// that come less than kShortestFrameMs after the frame in progress began
// are merged into it (it then shows the newest of them).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "hosts/common/command_line.h"
#include "hosts/script/script_player.h"

namespace hosts {

constexpr uint64_t kShortestFrameMs = 20;
// The milliseconds of one tick in a movie of a script without wait entries:
// slow enough to follow a click held for one tick.
constexpr uint64_t kMovieTickMs = 100;
// The screen a run ends on is held this long (or one tick, if longer)
// before the movie starts again.
constexpr uint64_t kMovieEndHoldMs = 1000;

struct GifMovie;

struct MovieOptions {
  bool pointer = false;  // draw the driver's pointer into the frames while it is visible
};

// The screen as a tick leaves it: 640 x 350 colour numbers, a count that
// changes whenever they do (so an unchanged tick costs nothing), and the
// pointer.
struct MovieScreen {
  std::span<const uint8_t> pixels;
  uint64_t changes = 0;
  int pointerX = 0, pointerY = 0;
  bool pointerVisible = false;
};

// Frees the movie; defined where GifMovie is whole.
struct GifMovieDeleter {
  void operator()(GifMovie* movie) const;
};
using MoviePointer = std::unique_ptr<GifMovie, GifMovieDeleter>;

MoviePointer StartMovie(const MovieOptions& options);
// The screen the machine shows now; the pointer is the graphics screen's
// (the text screen shows none).
MovieScreen MachineScreen();
// The screen at `elapsedMs` into the run; the times never go back.
void MovieTick(GifMovie& movie, const MovieScreen& screen, uint64_t elapsedMs);
// Ends the movie at `endMs` (the last frame lasts until then) and writes it
// to `path` as WriteWholeFile does.
Error FinishMovie(GifMovie& movie, uint64_t endMs, const std::string& path);
// Ends the movie on the screen the machine shows now, `nowMs` into the run,
// held kMovieEndHoldMs (or one tick of `tickMs`, if longer), and writes it.
Error EndMovie(GifMovie& movie, uint64_t nowMs, uint64_t tickMs, const std::string& path);

// A movie of a script keeps the script's time: its ticks at `tickMs` each
// and its wait entries. The tick is `asked` when one was (0 or more), else 0
// for a script with wait entries (a recording: its waits are its time),
// else kMovieTickMs.
uint64_t MovieTickMs(int64_t asked, const ScriptPlayer& player);
// Whether the tick asked for (-1: none) gives `player`'s script a movie: a
// tick of 0 leaves a script without wait entries no time at all, so the
// whole run would be one frame of the screen it ends on.
Error MovieTickError(int64_t asked, const ScriptPlayer& player);
inline uint64_t ScriptMs(const ScriptPlayer& player, uint64_t tickMs) {
  return player.Ticks() * tickMs + player.Waited();
}

// --gif-tick's value: a whole number of milliseconds up to a minute (a
// longer tick would make a movie no one watches).
constexpr int64_t kLongestMovieTickMs = 60000;
bool ParseMovieTick(std::string_view text, int64_t& ms);

// The movie's options as both programs take them: --gif-tick (into
// `tickMs`, left as it is when not given) and --gif-pointer, each of which
// needs --gif.
Error ReadMovieOptions(const CommandLine& line, int64_t& tickMs, bool& pointer);

// Frames written so far, the one in progress not counted.
uint64_t MovieFrames(const GifMovie& movie);

}  // namespace hosts
