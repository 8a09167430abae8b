// The movie's frames go through giflib's encoder into memory: each frame is
// held back until the next change says how long it lasts.
#include "hosts/script/gif_movie.h"

#include <gif_lib.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "hosts/common/output.h"
#include "hosts/common/pointer.h"
#include "machine/host.h"

namespace hosts {

namespace {

constexpr int kWidth = machine::kScreenWidth, kHeight = machine::kScreenHeight;
constexpr size_t kScreenPixels = size_t{kWidth} * kHeight;
constexpr int kColours = 16, kColourBits = 4;
constexpr uint8_t kNoPicture = 0xFF;    // no colour: before the first frame every pixel is new
constexpr uint64_t kLongestDelay = 65535;  // hundredths: the most one frame's delay can say

struct Rectangle {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty while right < left
  bool Empty() const { return right < left; }
};

// Hundredths of a second since the start, rounded, so the delays of
// consecutive frames add up to the whole run.
uint64_t Hundredths(uint64_t ms) { return (ms + 5) / 10; }

// The smallest rectangle holding every pixel where the two screens differ.
Rectangle Changed(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  Rectangle r;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* a = &before[static_cast<size_t>(y) * kWidth];
    const uint8_t* b = &after[static_cast<size_t>(y) * kWidth];
    if (std::memcmp(a, b, kWidth) == 0) continue;
    int first = 0, last = kWidth - 1;
    while (a[first] == b[first]) ++first;
    while (a[last] == b[last]) --last;
    if (r.Empty()) r = {first, y, last, y};
    r.left = std::min(r.left, first);
    r.right = std::max(r.right, last);
    r.bottom = y;
  }
  return r;
}

int AppendBytes(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  return length;
}

}  // namespace

struct GifMovie {
  MovieOptions options;
  std::string bytes;                // the GIF so far
  GifFileType* gif = nullptr;
  bool failed = false;              // the encoder ran out of memory
  std::vector<uint8_t> shown;       // the screen as the frames written so far leave it
  std::vector<uint8_t> pending;     // the frame in progress: its screen ...
  uint64_t pendingMs = 0;           // ... and the time it began
  bool hasPending = false;
  std::vector<uint8_t> current;     // this tick's screen, the pointer laid over it
  uint64_t changes = 0;             // the screen's change count when it was last looked at
  int pointerX = 0, pointerY = 0;
  bool pointerVisible = false, looked = false;
  uint64_t frames = 0;
};

void GifMovieDeleter::operator()(GifMovie* movie) const {
  if (movie->gif) EGifCloseFile(movie->gif, nullptr);
  delete movie;
}

namespace {

void Check(GifMovie& movie, int status) {
  if (status != GIF_OK) movie.failed = true;
}

// The header: the screen's size, the 16 colours, and a loop for ever.
void WriteHeader(GifMovie& movie) {
  GifColorType colours[kColours];
  for (int i = 0; i < kColours; ++i) {
    uint32_t rgb = machine::kPalette[static_cast<size_t>(i)];
    colours[i] = {static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                  static_cast<GifByteType>(rgb)};
  }
  ColorMapObject* map = GifMakeMapObject(kColours, colours);
  if (!map) {
    movie.failed = true;
    return;
  }
  EGifSetGifVersion(movie.gif, true);
  Check(movie, EGifPutScreenDesc(movie.gif, kWidth, kHeight, kColourBits, 0, map));
  GifFreeMapObject(map);
  static const GifByteType kLoopName[] = "NETSCAPE2.0";
  static const GifByteType kForEver[] = {1, 0, 0};
  Check(movie, EGifPutExtensionLeader(movie.gif, APPLICATION_EXT_FUNC_CODE));
  Check(movie, EGifPutExtensionBlock(movie.gif, 11, kLoopName));
  Check(movie, EGifPutExtensionBlock(movie.gif, 3, kForEver));
  Check(movie, EGifPutExtensionTrailer(movie.gif));
}

// A colour number that no changed pixel of the rectangle takes, to stand
// for "unchanged" (GIF's transparent colour); NO_TRANSPARENT_COLOR when the
// changed pixels take all sixteen.
int UnusedColour(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, Rectangle r) {
  uint32_t used = 0;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      size_t at = static_cast<size_t>(y) * kWidth + x;
      if (before[at] != after[at]) used |= 1u << (after[at] & 15);
    }
  for (int colour = 0; colour < kColours; ++colour)
    if (!(used & (1u << colour))) return colour;
  return NO_TRANSPARENT_COLOR;
}

// One GIF image: the rectangle of `screen`, shown for `delay` hundredths.
// The pixels it leaves as `shown` has them are transparent where a colour is
// free for it, so the encoder sees long runs of one value: a moving outline
// costs its own pixels, not the box around it.
void PutImage(GifMovie& movie, const std::vector<uint8_t>& screen, Rectangle r, uint64_t delay) {
  int unchanged = UnusedColour(movie.shown, screen, r);
  GraphicsControlBlock control{DISPOSE_DO_NOT, false, static_cast<int>(delay), unchanged};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  Check(movie, EGifPutExtension(movie.gif, GRAPHICS_EXT_FUNC_CODE, 4, extension));
  int width = r.right - r.left + 1;
  Check(movie, EGifPutImageDesc(movie.gif, r.left, r.top, width, r.bottom - r.top + 1, false, nullptr));
  std::vector<GifPixelType> row(static_cast<size_t>(width));
  for (int y = r.top; y <= r.bottom && !movie.failed; ++y) {
    const size_t start = static_cast<size_t>(y) * kWidth + r.left;
    for (int x = 0; x < width; ++x) {
      uint8_t now = screen[start + x];
      bool same = unchanged != NO_TRANSPARENT_COLOR && movie.shown[start + x] == now;
      row[static_cast<size_t>(x)] = same ? static_cast<GifPixelType>(unchanged) : now;
    }
    Check(movie, EGifPutLine(movie.gif, row.data(), width));
  }
  ++movie.frames;
}

// Writes the frame in progress, lasting until `untilMs`. A frame that
// changes nothing (the screen came back within one frame's time) is one
// unchanged pixel; a delay longer than a GIF can say goes on in such pixels.
void WritePending(GifMovie& movie, uint64_t untilMs) {
  Rectangle r = movie.frames == 0 ? Rectangle{0, 0, kWidth - 1, kHeight - 1} : Changed(movie.shown, movie.pending);
  if (movie.frames == 0) movie.shown.assign(kScreenPixels, kNoPicture);  // nothing is shown yet: every pixel changes
  if (r.Empty()) r = {0, 0, 0, 0};
  uint64_t delay = Hundredths(untilMs) - Hundredths(movie.pendingMs);
  PutImage(movie, movie.pending, r, std::min(delay, kLongestDelay));
  movie.shown = movie.pending;
  for (delay -= std::min(delay, kLongestDelay); delay > 0; delay -= std::min(delay, kLongestDelay))
    PutImage(movie, movie.pending, {0, 0, 0, 0}, std::min(delay, kLongestDelay));
}

// This tick's screen into `current`; false when nothing shown has changed.
bool LookAtScreen(GifMovie& movie, const MovieScreen& screen) {
  bool pointerMoved = movie.options.pointer &&
                      (screen.pointerVisible != movie.pointerVisible ||
                       (screen.pointerVisible && (screen.pointerX != movie.pointerX || screen.pointerY != movie.pointerY)));
  if (movie.looked && screen.changes == movie.changes && !pointerMoved) return false;
  movie.looked = true;
  movie.changes = screen.changes;
  movie.pointerX = screen.pointerX;
  movie.pointerY = screen.pointerY;
  movie.pointerVisible = screen.pointerVisible;
  movie.current.assign(screen.pixels.begin(), screen.pixels.end());
  if (movie.options.pointer && screen.pointerVisible)
    DrawPointer(std::span<uint8_t>(movie.current), screen.pointerX, screen.pointerY);
  return !movie.hasPending || movie.current != movie.pending;
}

}  // namespace

MoviePointer StartMovie(const MovieOptions& options) {
  MoviePointer movie(new GifMovie);
  movie->options = options;
  int error = 0;
  movie->gif = EGifOpen(&movie->bytes, &AppendBytes, &error);
  if (!movie->gif) movie->failed = true;
  else WriteHeader(*movie);
  return movie;
}

void MovieTick(GifMovie& movie, const MovieScreen& screen, uint64_t elapsedMs) {
  if (movie.failed || screen.pixels.size() != kScreenPixels || !LookAtScreen(movie, screen)) return;
  if (movie.hasPending && elapsedMs - movie.pendingMs < kShortestFrameMs) {
    movie.pending.swap(movie.current);  // merged: the frame in progress shows the newest screen
    return;
  }
  if (movie.hasPending) WritePending(movie, elapsedMs);
  movie.pending.swap(movie.current);
  movie.pendingMs = elapsedMs;
  movie.hasPending = true;
}

Error FinishMovie(GifMovie& movie, uint64_t endMs, const std::string& path) {
  if (movie.hasPending && !movie.failed) WritePending(movie, std::max(endMs, movie.pendingMs));
  movie.hasPending = false;
  int status = 0;
  if (movie.gif && EGifCloseFile(movie.gif, &status) != GIF_OK) movie.failed = true;
  movie.gif = nullptr;
  if (movie.failed) return Error("out of memory writing " + path);
  return WriteWholeFile(path, movie.bytes);
}

Error EndMovie(GifMovie& movie, uint64_t nowMs, uint64_t tickMs, const std::string& path) {
  MovieTick(movie, MachineScreen(), nowMs);
  return FinishMovie(movie, nowMs + std::max(kMovieEndHoldMs, tickMs), path);
}

uint64_t MovieTickMs(int64_t asked, const ScriptPlayer& player) {
  if (asked >= 0) return static_cast<uint64_t>(asked);
  return player.HoldsWait() ? 0 : kMovieTickMs;
}

Error MovieTickError(int64_t asked, const ScriptPlayer& player) {
  if (asked != 0 || player.HoldsWait()) return Error();
  return Error("--gif-tick 0 gives a script without wait entries no time, so its GIF would be one frame of the "
               "closing screen; give 1 to " + std::to_string(kLongestMovieTickMs) + " milliseconds (by default " +
               std::to_string(kMovieTickMs) + ")");
}

bool ParseMovieTick(std::string_view text, int64_t& ms) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  return error == std::errc{} && end == text.data() + text.size() && ms >= 0 && ms <= kLongestMovieTickMs;
}

Error ReadMovieOptions(const CommandLine& line, int64_t& tickMs, bool& pointer) {
  pointer = line.Has("gif-pointer");
  if (line.Has("gif-tick") && !ParseMovieTick(line.Value("gif-tick"), tickMs))
    return Error("--gif-tick needs a whole number of milliseconds from 0 to " + std::to_string(kLongestMovieTickMs));
  if ((line.Has("gif-tick") || pointer) && !line.Has("gif")) return Error("--gif-tick and --gif-pointer need --gif");
  return Error();
}

uint64_t MovieFrames(const GifMovie& movie) { return movie.frames; }

MovieScreen MachineScreen() {
  machine::PointerPlace at = machine::PointerAt();
  return {machine::ScreenPixels(), machine::ScreenChanges(), at.x, at.y,
          machine::PointerVisible() && !machine::InTextMode()};
}

}  // namespace hosts
