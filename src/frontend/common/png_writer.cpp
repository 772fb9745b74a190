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
#include <functional>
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

// Gives `count` rows from row `first` on, 3 bytes a pixel, into `out`; called
// on several threads at once for different rows.
using RowSource = std::function<void(int first, int count, std::uint8_t* out)>;

// One band of rows as raw deflate data, each row behind its filter byte (0:
// none), ended with a sync flush or, for the last band, as the end of the
// stream. The band fetches its own rows, so that fetching them is shared out
// as well. ok is false if zlib fails.
struct Band {
  const RowSource* source = nullptr;
  int first = 0, rowCount = 0;
  std::size_t rowBytes = 0;  // pixels of one row
  bool last = false;
  std::vector<std::uint8_t> out;
  uLong adler = 0;
  bool ok = false;

  std::size_t Bytes() const { return (rowBytes + 1) * static_cast<std::size_t>(rowCount); }

  void Compress() {
    std::vector<std::uint8_t> filtered(Bytes());
    for (int r = 0; r < rowCount; ++r) {
      std::uint8_t* row = filtered.data() + (rowBytes + 1) * static_cast<std::size_t>(r);
      row[0] = 0;  // no filter
      (*source)(first + r, 1, row + 1);
    }
    adler = adler32(adler32(0, nullptr, 0), filtered.data(), static_cast<uInt>(filtered.size()));
    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    out.resize(deflateBound(&z, static_cast<uLong>(filtered.size())) + 16);
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    ok = (last ? result == Z_STREAM_END : result == Z_OK) && z.avail_in == 0;
    out.resize(z.total_out);
    deflateEnd(&z);
  }
};

// The zlib stream of the rows: header, the bands' deflate data, and the
// Adler-32 of all of it. Empty if zlib fails.
std::vector<std::uint8_t> Compress(const RowSource& source, std::size_t rowBytes, int rows) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const auto height = static_cast<std::size_t>(rows);
  const std::size_t wanted = std::clamp<std::size_t>(
      std::min<std::size_t>(rowBytes * height / kMinBandBytes, cores), 1,
      std::min<std::size_t>(kMaxBands, height));
  // Whole rows per band, and no band left empty: the last one must end the
  // stream.
  const std::size_t rowsPerBand = (height + wanted - 1) / wanted;
  const std::size_t bandCount = (height + rowsPerBand - 1) / rowsPerBand;
  std::vector<Band> bands(bandCount);
  for (std::size_t i = 0; i < bandCount; ++i) {
    const std::size_t first = i * rowsPerBand;
    bands[i].source = &source;
    bands[i].first = static_cast<int>(first);
    bands[i].rowCount = static_cast<int>(std::min(height, first + rowsPerBand) - first);
    bands[i].rowBytes = rowBytes;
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
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.Bytes()));
  }
  PutBigEndian(stream, static_cast<std::uint32_t>(adler));
  return stream;
}

// The file, its rows from `source`.
bool WriteRows(const std::filesystem::path& path, int width, int height, const RowSource& source,
               std::string& error) {
  const std::vector<std::uint8_t> stream =
      Compress(source, static_cast<std::size_t>(width) * 3, height);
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
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  const RowSource rows = [rgb, rowBytes](int first, int count, std::uint8_t* out) {
    std::memcpy(out, rgb.data() + static_cast<std::size_t>(first) * rowBytes,
                static_cast<std::size_t>(count) * rowBytes);
  };
  return WriteRows(path, width, height, rows, error);
}

bool SaveScreenshot(const platform::EmulatedPc& pc, const std::filesystem::path& path,
                    std::string& error) {
  const auto [width, height] = pc.CaptureSize();
  if (width == 0 || height == 0) {
    error = "the screen is in text mode: no picture to save";
    return false;
  }
  // Each band captures its own rows of the screen.
  const RowSource rows = [&pc](int first, int count, std::uint8_t* out) {
    pc.CaptureRows(first, count, out);
  };
  return WriteRows(path, width, height, rows, error);
}

}  // namespace frontend
