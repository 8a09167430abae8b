// A palette PNG without a compression library: the image data goes into
// zlib's stored blocks, which any PNG reader takes.
#include <array>

#include "hosts/web/web.h"
#include "machine/host.h"

namespace webhost {

namespace {

// A stored block gives its length in 16 bits, so longer data has to be split.
constexpr size_t kLargestStoredBlock = 65535;
constexpr uint32_t kAdlerModulus = 65521;

const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

uint32_t Crc(std::string_view bytes) {
  // Starting from all ones makes leading zero bytes count in the sum.
  uint32_t c = 0xFFFFFFFFu;
  for (char b : bytes) c = CrcTable()[(c ^ static_cast<uint8_t>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t Adler(std::string_view bytes) {
  uint32_t a = 1, b = 0;
  for (char c : bytes) {
    // Reducing at every byte keeps both sums below 65521, so each fits its 16-bit half of the
    // result. For "a" (97) both are 98, giving 0x00620062.
    a = (a + static_cast<uint8_t>(c)) % kAdlerModulus;
    b = (b + a) % kAdlerModulus;
  }
  return b << 16 | a;
}

void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

// The length counts the data alone, but the checksum covers the type as well, so the two are
// joined before Crc runs.
void PutChunk(std::string& png, std::string_view type, std::string_view data) {
  PutBigEndian(png, static_cast<uint32_t>(data.size()));
  std::string body(type);
  body += data;
  png += body;
  PutBigEndian(png, Crc(body));
}

// Each row is its filter byte (0, none) and one byte a pixel.
std::string Scanlines() {
  std::string rows;
  rows.reserve(static_cast<size_t>(machine::kScreenHeight) * (machine::kScreenWidth + 1));
  for (int y = 0; y < machine::kScreenHeight; ++y) {
    rows += '\0';
    for (int x = 0; x < machine::kScreenWidth; ++x) rows += static_cast<char>(machine::PixelAt(x, y) & 15);
  }
  return rows;
}

std::string StoredZlib(std::string_view data) {
  // The two header bytes read as one big-endian number, 0x7801, must divide by 31, so neither can
  // be changed alone.
  std::string z = {0x78, 0x01};
  // The end is tested after a block is written, so empty data still gets its one final block.
  // 100000 bytes become blocks of 65535 and 34465, and only the second carries the final flag.
  for (size_t at = 0;;) {
    size_t length = std::min(kLargestStoredBlock, data.size() - at);
    bool last = at + length == data.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(length & 0xFF);
    z += static_cast<char>(length >> 8);
    // The length is repeated with its bits inverted, low byte first like the length itself.
    z += static_cast<char>(~length & 0xFF);
    z += static_cast<char>(~length >> 8 & 0xFF);
    z += data.substr(at, length);
    at += length;
    if (last) break;
  }
  // Unlike the block lengths, the checksum goes high byte first, and it covers the raw data
  // without the block headers.
  PutBigEndian(z, Adler(data));
  return z;
}

}  // namespace

std::string StoredScreenPng() {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutBigEndian(header, machine::kScreenWidth);
  PutBigEndian(header, machine::kScreenHeight);
  header += std::string{8, 3, 0, 0, 0};  // 8 bits, palette, deflate, adaptive filters, no interlace
  PutChunk(png, "IHDR", header);
  std::string palette;
  for (uint32_t rgb : machine::kPalette) {
    palette += static_cast<char>(rgb >> 16 & 0xFF);
    palette += static_cast<char>(rgb >> 8 & 0xFF);
    palette += static_cast<char>(rgb & 0xFF);
  }
  PutChunk(png, "PLTE", palette);
  PutChunk(png, "IDAT", StoredZlib(Scanlines()));
  PutChunk(png, "IEND", "");
  return png;
}

}  // namespace webhost
