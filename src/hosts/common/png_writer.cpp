/*
 * Encodes the machine's screen as a palette PNG in a string through libpng's write callbacks, then
 * hands the finished bytes to WriteWholeFile, so a failed encoding never touches the target file.
 */
#include <png.h>

#include "hosts/common/output.h"
#include "machine/host.h"

namespace hosts {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A string needs no flushing, but a null callback would make libpng fall back to its own flush,
// which treats the string pointer as a FILE.
void NoFlush(png_structp) {}

}  // namespace

// Encoding into memory fails only when memory runs out.
bool ScreenPng(std::string& bytes) {
  bytes.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back here, so png and info must not change between this point
  // and the last libpng write.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, &AppendBytes, &NoFlush);
  png_set_IHDR(png, info, machine::kScreenWidth, machine::kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    uint32_t rgb = machine::kPalette[static_cast<size_t>(i)];
    // Each cast keeps the low eight bits: 0xAA5500 becomes AA, 55, 00.
    palette[i] = png_color{static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < machine::kScreenHeight; ++y)
    png_write_row(png, &machine::ScreenPixels()[static_cast<size_t>(y) * machine::kScreenWidth]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

Error WriteScreenPng(const std::string& path) {
  std::string bytes;
  if (!ScreenPng(bytes)) return Error("out of memory writing " + path);
  return WriteWholeFile(path, bytes);
}

}  // namespace hosts
