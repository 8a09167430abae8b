// The web host's parts that need no browser: the page's key names as PC
// keys, the picture the canvas gets, the PNG written without libpng, and
// the desk's news the accessibility tree follows.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hosts/script/state_dump.h"
#include "hosts/web/web.h"
#include "machine/font8x14.h"
#include "machine/machine.h"
#include "services/state.h"
#include "support/startup.h"

namespace webhost {
namespace {

using hosts::Clock;

// What the system reads from the keyboard after the page reported `key`.
std::string KeysRead(hosts::InputQueue& queue) {
  // ReadKey takes keys from the machine rather than from the queue, so the queued steps have to be
  // applied first.
  hosts::ApplySteps(queue, Clock::now(), {640, 480}, {640, 480});
  std::string read;
  // Only an empty string ends the loop. A key without a character is a zero byte and a scan code,
  // so ArrowUp adds the two bytes "\0H" and reading goes on.
  for (std::string key; !(key = machine::ReadKey()).empty();) read += key;
  return read;
}

// Each row checks two separate things: whether QueueDomKey claims the key from the browser, and
// what the machine then reads. A claimed key may still read as nothing, but a key left to the
// browser must never leave anything to read.
TEST(QueueDomKey, NamedKeysCharactersAndWhatStaysWithTheBrowser) {
  struct Case {
    const char* key;
    bool ctrl, alt, meta;
    bool taken;
    // A std::string and not a C string, since the extended keys begin with a zero byte that would
    // end the text; those rows pass the length 2 for the same reason.
    std::string read;
  };
  const Case cases[] = {
      {"Enter", false, false, false, true, "\r"},
      {"Escape", false, false, false, true, "\x1b"},
      {"Backspace", false, false, false, true, "\b"},
      {"Tab", false, false, false, true, "\t"},
      {"ArrowUp", false, false, false, true, std::string("\0H", 2)},
      {"Delete", false, false, false, true, std::string("\0S", 2)},
      {"PageDown", false, false, false, true, std::string("\0Q", 2)},
      {"F10", false, false, false, true, std::string("\0D", 2)},
      {"a", false, false, false, true, "a"},
      {"Q", false, false, false, true, "Q"},
      {" ", false, false, false, true, " "},
      {"\xC3\xA9", false, false, false, true, "\x82"},              // e acute
      {"@", true, true, false, true, "@"},                           // AltGr is Ctrl with Alt
      {"\xE2\x82\xAC", false, false, false, true, ""},              // the euro: taken, not in the PC set
      {"c", true, false, false, false, ""},                          // Ctrl+C is the browser's
      {"x", false, false, true, false, ""},
      {"d", false, true, false, false, ""},
      {"Enter", false, true, false, false, ""},                      // Alt+Enter
      {"F11", false, false, false, false, ""},                       // the browser's fullscreen
      {"F5", true, false, false, false, ""},                         // reload stays the browser's
      {"Shift", false, false, false, false, ""},
      {"Dead", false, false, false, false, ""},
      {"Unidentified", false, false, false, false, ""},
      {"", false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    // The machine is global, so without the reset a key left unread by one row could show up in
    // the next.
    machine::ResetMachine();
    hosts::InputQueue queue;
    EXPECT_EQ(QueueDomKey(queue, c.key, c.ctrl, c.alt, c.meta), c.taken) << c.key;
    EXPECT_EQ(KeysRead(queue), c.read) << c.key;
  }
}

// 0xAABBGGRR: the canvas's red, green, blue, alpha bytes in memory order.
uint32_t Canvas(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF); }

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override { machine::ResetMachine(); }
  uint32_t At(int x, int y) const { return picture_[static_cast<size_t>(y) * 640 + x]; }
  // The page's picture as a first present makes it, from the screen as it is.
  void FillPicture(bool paintsPointer = true) {
    CanvasPicture shown;
    hosts::PixelsWatch watch;
    UpdateCanvas(shown, watch, paintsPointer, true);
    picture_ = shown.picture;
  }
  std::vector<uint32_t> picture_ = std::vector<uint32_t>(640 * 350);
};

TEST_F(PictureTest, GraphicsPixelsInTheCanvasOrderWithThePointerOverThem) {
  machine::SetGraphicsMode();
  for (int colour = 0; colour < 16; ++colour) machine::machine.pixels[static_cast<size_t>(colour)] = colour;
  machine::machine.pixels[639 + 349 * 640] = 12;
  machine::HostMouseMove(300, 200);
  FillPicture();
  for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(At(colour, 0), Canvas(machine::kPalette[colour])) << colour;
  EXPECT_EQ(At(639, 349), Canvas(0xFF5555));
  EXPECT_EQ(At(300, 200), Canvas(0x000000)) << "hidden pointer drawn";

  int16_t ax = 1, bx = 0, cx = 0, dx = 0;  // show the pointer
  machine::MouseCall(ax, bx, cx, dx);
  ASSERT_TRUE(machine::PointerVisible());
  machine::machine.pixels.fill(3);
  FillPicture();
  EXPECT_EQ(At(300, 200), Canvas(0x000000));  // the tip's outline
  EXPECT_EQ(At(301, 203), Canvas(0xFFFFFF));  // inside the arrow
  EXPECT_EQ(At(299, 200), Canvas(machine::kPalette[3]));
  EXPECT_EQ(machine::machine.pixels[200 * 640 + 300], 3) << "the pointer reached the screen itself";

  // With the canvas's cursor as the pointer the picture is the screen alone.
  FillPicture(false);
  EXPECT_EQ(At(300, 200), Canvas(machine::kPalette[3])) << "the pointer painted under the cursor";
  EXPECT_EQ(At(301, 203), Canvas(machine::kPalette[3]));
}

TEST_F(PictureTest, TheTextScreenInLightGreyOnBlackCellByCell) {
  machine::SetTextMode();
  machine::machine.text[0][0] = 'A';
  machine::machine.text[24][79] = '\xDB';  // the full block, in the last cell
  FillPicture();
  const uint32_t grey = Canvas(machine::kPalette[7]), black = Canvas(0);
  auto cellMatches = [&](int row, int column, uint8_t character) {
    const uint8_t* glyph = machine::BitmapGlyph(character);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 8; ++x)
        if (At(column * 8 + x, row * 14 + y) != ((glyph[y] & (0x80 >> x)) ? grey : black)) return false;
    return true;
  };
  EXPECT_TRUE(cellMatches(0, 0, 'A'));
  EXPECT_TRUE(cellMatches(24, 79, 0xDB));
  EXPECT_TRUE(cellMatches(12, 40, ' ')) << "an empty cell is a blank";
}

// Reads a PNG from memory with libpng into its palette and indices.
struct Decoded {
  // Zero is a valid PNG colour type (greyscale), so -1 marks a picture that was not decoded.
  int width = 0, height = 0, colourType = -1, bitDepth = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> pixels;
};

// Applies no libpng transformations, so the pixels come back as the palette indices stored in the
// file. On an error the result is a default Decoded, whose zero width fails the caller's first
// check.
Decoded Decode(const std::string& bytes) {
  Decoded d;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  struct Source {
    const std::string* bytes;
    size_t at;
  } source{&bytes, 0};
  // libpng pulls its input through this callback, and `at` remembers how far it has read. A
  // request beyond the end raises an error instead of copying past the string.
  png_set_read_fn(png, &source, [](png_structp p, png_bytep out, png_size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(p));
    if (s->at + n > s->bytes->size()) png_error(p, "past the end");
    std::memcpy(out, s->bytes->data() + s->at, n);
    s->at += n;
  });
  // The first pass returns zero and goes on; png_error jumps back here with a nonzero value, and
  // the read structures are freed before leaving.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Decoded{};
  }
  png_read_info(png, info);
  d.width = static_cast<int>(png_get_image_width(png, info));
  d.height = static_cast<int>(png_get_image_height(png, info));
  d.colourType = png_get_color_type(png, info);
  d.bitDepth = png_get_bit_depth(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  // Without a palette chunk the count stays 0 and the palette ends up empty.
  png_get_PLTE(png, info, &colours, &count);
  d.palette.assign(colours, colours + count);
  d.pixels.resize(static_cast<size_t>(d.width) * d.height);
  for (int y = 0; y < d.height; ++y) png_read_row(png, &d.pixels[static_cast<size_t>(y) * d.width], nullptr);
  // Reads on to the closing chunk, so a file cut off after its last row fails too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return d;
}

TEST(StoredScreenPng, ReadsBackAsTheScreenInThePaletteOrder) {
  machine::ResetMachine();
  machine::SetGraphicsMode();
  // The fixed seed gives the same noise on every run, and noise makes shifted or swapped rows show
  // up as differences.
  std::mt19937 random(12);
  for (uint8_t& p : machine::machine.pixels) p = static_cast<uint8_t>(random() % 16);
  Decoded d = Decode(StoredScreenPng());
  // The sizes are asserted because the comparison at the end runs over as many pixels as were
  // decoded; an empty result would otherwise match anything.
  ASSERT_EQ(d.width, 640);
  ASSERT_EQ(d.height, 350);
  EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(d.bitDepth, 8);
  ASSERT_EQ(d.palette.size(), 16u);
  for (size_t i = 0; i < 16; ++i) {
    uint32_t rgb = machine::kPalette[i];
    // Joins the three separate bytes into 0xRRGGBB, the form kPalette uses: 0xFF, 0x55, 0x55 gives
    // 0xFF5555.
    EXPECT_EQ(d.palette[i].red << 16 | d.palette[i].green << 8 | d.palette[i].blue, static_cast<int>(rgb)) << i;
  }
  EXPECT_TRUE(std::equal(d.pixels.begin(), d.pixels.end(), machine::machine.pixels.begin()))
      << "the pixels read back differ from the screen";
}

// The desk a page holds once it has taken `news` onto `desk`: the globals
// when told, the slots told of each table.
void TakeNews(nlohmann::json& desk, const nlohmann::json& news) {
  if (news.contains("globals")) desk["globals"] = news["globals"];
  for (const hosts::DumpTable& table : hosts::DumpTables())
    if (news.contains(table.name))
      for (const nlohmann::json& item : news[table.name]) desk[table.name][item["slot"].get<int>() - 1] = item;
}

// The first news of a watch holds the whole desk; each later one only the
// parts that changed, down to the slot, and none when nothing the desk
// holds changed; the desk the news builds up stays the desk a new watch
// would tell whole.
TEST(DeskNews, TheWholeDeskFirstThenOnlyTheSlotsThatChanged) {
  using egadesk::g;
  using nlohmann::json;
  testsupport::StartDesktop();
  DeskWatch watch;
  json desk = json::parse(DeskNews(watch));
  EXPECT_EQ(desk["whole"], true);
  desk.erase("whole");
  for (const hosts::DumpTable& table : hosts::DumpTables())
    EXPECT_EQ(desk[table.name].size(), static_cast<size_t>(table.slots)) << table.name;
  EXPECT_EQ(desk["globals"]["activeWindow"], 1);
  EXPECT_EQ(desk["globals"]["menu"], nullptr);
  EXPECT_EQ(DeskNews(watch), "") << "nothing changed";

  struct Case {
    const char* what;
    void (*change)();
    std::vector<std::string> parts;  // what the news holds
    std::vector<int> slots;          // the slots told of its table, if one
  };
  const Case cases[] = {
      {"a character typed into field 2", [] { g.textFieldTexts[2] += "x"; }, {"textFields"}, {2}},
      {"the character taken back", [] { g.textFieldTexts[2].pop_back(); }, {"textFields"}, {2}},
      {"a box ticked", [] { g.checkboxTable[1].checked = egadesk::kYes; }, {"checkboxes"}, {1}},
      {"only the mouse and a key read", [] { g.mouseX = 5, g.leftDown = -1, g.lastKey = "x"; }, {}, {}},
      {"the menu opened", [] { g.menuOpen = 1, g.menuX = 7, g.menuY = 9; }, {"globals"}, {}},
      {"a line written", [] { g.writtenLine = "Password is Quillmar", ++g.linesWritten; }, {"globals"}, {}},
      {"the same line again", [] { ++g.linesWritten; }, {"globals"}, {}},
      {"a window moved and made active", [] { g.windowTable[2].x1 = 10, g.activeWindow = 2; },
       {"globals", "windows"}, {2}},
      {"two titles changed", [] { g.windowTitles[3] = "a", g.windowTitles[20] = "b"; }, {"windows"}, {3, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    const std::string text = DeskNews(watch);
    if (c.parts.empty()) {
      EXPECT_EQ(text, "");
      continue;
    }
    const json news = json::parse(text);
    std::vector<std::string> parts;
    for (const auto& [part, value] : news.items()) parts.push_back(part);
    EXPECT_EQ(parts, c.parts);
    const std::string& table = c.parts.back();
    if (table != "globals") {
      std::vector<int> slots;
      for (const json& item : news[table]) slots.push_back(item["slot"]);
      EXPECT_EQ(slots, c.slots);
    }
    TakeNews(desk, news);
    DeskWatch fresh;
    json whole = json::parse(DeskNews(fresh));
    whole.erase("whole");
    EXPECT_EQ(desk, whole) << "the desk the news built up";
  }
  EXPECT_EQ(desk["globals"]["menu"], (json{{"x", 7}, {"y", 9}}));
  EXPECT_EQ(desk["globals"]["writtenLine"], "Password is Quillmar");
}

}  // namespace
}  // namespace webhost
