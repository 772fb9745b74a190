// PNG output: the file is written here, its pixel data compressed with zlib.
// The screenshot is the last thing a headless run does, so the rows are cut
// into bands that are compressed at once on several threads, each band a
// piece of the one deflate stream the format holds: every band but the last
// ends on a byte boundary with a sync flush, no band refers back into the one
// before, so the pieces joined are one valid stream. The fastest zlib level
// and no row filters do the rest: the file is about a fifth larger than
// libpng's default would make it, for a quarter of the time; the pixels are
// the same.
#include "frontend/common/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace frontend {
namespace {

constexpr int kLevel = 1;
constexpr int kMaxBands = 8;
// Bands smaller than this are not worth a thread of their own.
constexpr std::size_t kMinBandBytes = 64 * 1024;

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// A chunk: length, type, data, and the CRC over type and data.
void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
              std::size_t size) {
  PutBigEndian(out, static_cast<std::uint32_t>(size));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  const auto crc = crc32(0, out.data() + typeAt, static_cast<uInt>(size + 4));
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

// One band of rows as raw deflate data, each row behind its filter byte (0:
// none), ended with a sync flush or, for the last band, as the end of the
// stream. ok is false if zlib fails.
struct Band {
  const std::uint8_t* rows = nullptr;  // the first row's pixels
  std::size_t rowBytes = 0;            // pixels of one row
  std::size_t rowCount = 0;
  bool last = false;
  std::vector<std::uint8_t> out;
  uLong adler = 0;
  bool ok = false;

  void Compress() {
    static constexpr Bytef kNoFilter = 0;
    adler = adler32(0, nullptr, 0);
    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    out.resize(deflateBound(&z, static_cast<uLong>((rowBytes + 1) * rowCount)) + 16);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    ok = true;
    for (std::size_t r = 0; r < rowCount && ok; ++r) {
      const Bytef* row = rows + r * rowBytes;
      adler = adler32(adler, &kNoFilter, 1);
      adler = adler32(adler, row, static_cast<uInt>(rowBytes));
      z.next_in = const_cast<Bytef*>(&kNoFilter);
      z.avail_in = 1;
      ok = deflate(&z, Z_NO_FLUSH) == Z_OK;
      z.next_in = const_cast<Bytef*>(row);
      z.avail_in = static_cast<uInt>(rowBytes);
      const bool end = r + 1 == rowCount;
      const int flush = !end ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH);
      const int result = deflate(&z, flush);
      ok = ok && (end && last ? result == Z_STREAM_END : result == Z_OK) && z.avail_in == 0;
    }
    out.resize(z.total_out);
    deflateEnd(&z);
  }
};

// The zlib stream of the rows: header, the bands' deflate data, and the
// Adler-32 of all of it. Empty if zlib fails.
std::vector<std::uint8_t> Compress(const std::uint8_t* rgb, std::size_t rowBytes,
                                   std::size_t rows) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t wanted = std::clamp<std::size_t>(
      std::min<std::size_t>(rowBytes * rows / kMinBandBytes, cores), 1,
      std::min<std::size_t>(kMaxBands, rows));
  // Whole rows per band, and no band left empty: the last one must end the
  // stream.
  const std::size_t rowsPerBand = (rows + wanted - 1) / wanted;
  const std::size_t bandCount = (rows + rowsPerBand - 1) / rowsPerBand;
  std::vector<Band> bands(bandCount);
  for (std::size_t i = 0; i < bandCount; ++i) {
    const std::size_t first = std::min(rows, i * rowsPerBand);
    bands[i].rows = rgb + first * rowBytes;
    bands[i].rowBytes = rowBytes;
    bands[i].rowCount = std::min(rows, first + rowsPerBand) - first;
    bands[i].last = i + 1 == bandCount;
  }
  {
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < bandCount; ++i) {
      try {
        helpers.emplace_back([&band = bands[i]] { band.Compress(); });
      } catch (const std::system_error&) {
        bands[i].Compress();  // no thread to be had: this one does it
      }
    }
    bands[0].Compress();
  }
  std::vector<std::uint8_t> stream = {0x78, 0x01};  // deflate, 32 KB window, fastest level
  uLong adler = adler32(0, nullptr, 0);
  for (const Band& band : bands) {
    if (!band.ok) return {};
    stream.insert(stream.end(), band.out.begin(), band.out.end());
    adler = adler32_combine(adler, band.adler,
                            static_cast<z_off_t>((band.rowBytes + 1) * band.rowCount));
  }
  PutBigEndian(stream, static_cast<std::uint32_t>(adler));
  return stream;
}

}  // namespace

bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgb, std::string& error) {
  // The format's limit on a side; far more than any screen here.
  constexpr int kMaxSide = 1 << 16;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    error = "no picture to save";
    return false;
  }
  const std::vector<std::uint8_t> stream =
      Compress(rgb.data(), static_cast<std::size_t>(width) * 3, static_cast<std::size_t>(height));
  if (stream.empty()) {
    error = "cannot compress the picture";
    return false;
  }

  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters, no interlace
  PutChunk(file, "IHDR", header.data(), header.size());
  PutChunk(file, "IDAT", stream.data(), stream.size());
  PutChunk(file, "IEND", nullptr, 0);

  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    error = path.string() + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    error = path.string() + ": cannot write the file";
    return false;
  }
  return true;
}

bool SaveScreenshot(const platform::EmulatedPc& pc, const std::filesystem::path& path,
                    std::string& error) {
  const platform::ScreenImage image = pc.CaptureScreen();
  if (image.rgb.empty()) {
    error = "the screen is in text mode: no picture to save";
    return false;
  }
  return WritePng(path, image.width, image.height, image.rgb, error);
}

}  // namespace frontend
