// PNG output. A picture held whole (a screenshot) is written here, its pixel
// data compressed with zlib: the screenshot is the last thing a headless run
// does, so the rows are cut into bands that are compressed at once on several
// threads, each band a piece of the one deflate stream the format holds:
// every band but the last ends on a byte boundary with a sync flush, no band
// refers back into the one before, so the pieces joined are one valid stream.
// The fastest zlib level and no row filters do the rest: the file is about a
// fifth larger than libpng's default would make it, for a quarter of the
// time; the pixels are the same. A picture written row by row (an export of
// any size) goes through libpng; libpng reports errors by longjmp, so every
// function that calls it holds nothing that needs a destructor across those
// calls.
#include "frontend/common/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace frontend {
namespace {

// The header; false when libpng failed.
bool StartPng(png_structp png, png_infop info, std::FILE* file, png_uint_32 width,
              png_uint_32 height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  return true;
}

bool PngRow(png_structp png, const std::uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, row);
  return true;
}

bool EndPng(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, nullptr);
  return true;
}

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
// as well. Everything it needs lies in one piece of memory handed to it
// (zlib's own buffers too): the bands allocate nothing while they run side by
// side, since threads allocating at once wait for each other on the heap.
// ok is false if zlib fails.
struct Band {
  // zlib's buffers for a 32 KB window at memory level 8 come to about 270 KB.
  static constexpr std::size_t kZlibBytes = 320 * 1024;

  const RowSource* source = nullptr;
  int first = 0, rowCount = 0;
  std::size_t rowBytes = 0;  // pixels of one row
  bool last = false;
  std::uint8_t* memory = nullptr;  // MemoryBytes() of them
  std::size_t zlibUsed = 0;
  std::size_t outSize = 0;  // compressed bytes, at Out()
  uLong adler = 0;
  bool ok = false;

  std::size_t Bytes() const { return (rowBytes + 1) * static_cast<std::size_t>(rowCount); }
  // The worst case of deflate (stored blocks) and the closing flush.
  std::size_t OutCapacity() const { return compressBound(static_cast<uLong>(Bytes())) + 64; }
  std::size_t MemoryBytes() const { return Bytes() + OutCapacity() + kZlibBytes; }
  std::uint8_t* Filtered() const { return memory; }
  std::uint8_t* Out() const { return memory + Bytes(); }

  // zlib's allocator: pieces of the band's memory, 16-byte aligned; should a
  // zlib need more than that, the heap.
  std::uint8_t* Zlib() const { return Out() + OutCapacity(); }
  static voidpf Allocate(voidpf opaque, uInt items, uInt size) {
    Band& band = *static_cast<Band*>(opaque);
    const std::size_t bytes = (static_cast<std::size_t>(items) * size + 15) & ~std::size_t{15};
    if (band.zlibUsed + bytes > kZlibBytes) return std::malloc(bytes);
    void* piece = band.Zlib() + band.zlibUsed;
    band.zlibUsed += bytes;
    return piece;
  }
  // The band's own memory goes all at once, afterwards.
  static void Release(voidpf opaque, voidpf piece) {
    const Band& band = *static_cast<const Band*>(opaque);
    const auto* p = static_cast<const std::uint8_t*>(piece);
    if (p < band.Zlib() || p >= band.Zlib() + kZlibBytes) std::free(piece);
  }

  void Compress() {
    std::uint8_t* const filtered = Filtered();
    for (int r = 0; r < rowCount; ++r) {
      std::uint8_t* row = filtered + (rowBytes + 1) * static_cast<std::size_t>(r);
      row[0] = 0;  // no filter
      (*source)(first + r, 1, row + 1);
    }
    adler = adler32(adler32(0, nullptr, 0), filtered, static_cast<uInt>(Bytes()));
    z_stream z{};
    z.zalloc = Allocate;
    z.zfree = Release;
    z.opaque = this;
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    z.next_in = filtered;
    z.avail_in = static_cast<uInt>(Bytes());
    z.next_out = Out();
    z.avail_out = static_cast<uInt>(OutCapacity());
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    ok = (last ? result == Z_STREAM_END : result == Z_OK) && z.avail_in == 0;
    outSize = z.total_out;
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
  std::size_t memoryBytes = 0;
  for (std::size_t i = 0; i < bandCount; ++i) {
    const std::size_t first = i * rowsPerBand;
    bands[i].source = &source;
    bands[i].first = static_cast<int>(first);
    bands[i].rowCount = static_cast<int>(std::min(height, first + rowsPerBand) - first);
    bands[i].rowBytes = rowBytes;
    bands[i].last = i + 1 == bandCount;
    memoryBytes += bands[i].MemoryBytes();
  }
  // Not cleared: every byte is written before it is read, and the pages are
  // first touched by the bands, side by side.
  const std::unique_ptr<std::uint8_t[]> memory(new std::uint8_t[memoryBytes]);
  std::size_t at = 0;
  for (Band& band : bands) {
    band.memory = memory.get() + at;
    at += band.MemoryBytes();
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
    stream.insert(stream.end(), band.Out(), band.Out() + band.outSize);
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

std::unique_ptr<PngRowWriter> PngRowWriter::Create(const std::filesystem::path& path, int width,
                                                   int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "no picture to save";
    return nullptr;
  }
  std::unique_ptr<PngRowWriter> writer(new PngRowWriter);
  writer->path_ = path;
  writer->rowBytes_ = static_cast<std::size_t>(width) * 3;
  writer->file_ = std::fopen(path.c_str(), "wb");
  if (!writer->file_) {
    error = path.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  writer->png_ = png;
  writer->info_ = info;
  if (!png || !info) {
    error = path.string() + ": out of memory";
    return nullptr;
  }
  if (!StartPng(png, info, writer->file_, static_cast<png_uint_32>(width),
                static_cast<png_uint_32>(height))) {
    error = path.string() + ": cannot write the file";
    return nullptr;
  }
  return writer;
}

PngRowWriter::~PngRowWriter() {
  if (png_) {
    auto png = static_cast<png_structp>(png_);
    auto info = static_cast<png_infop>(info_);
    png_destroy_write_struct(&png, info ? &info : nullptr);
  }
  if (file_) std::fclose(file_);
}

bool PngRowWriter::WriteRow(std::span<const std::uint8_t> rgb) {
  if (failed_ || rgb.size() != rowBytes_) return false;
  failed_ = !PngRow(static_cast<png_structp>(png_), rgb.data());
  return !failed_;
}

bool PngRowWriter::Finish(std::string& error) {
  if (!failed_) failed_ = !EndPng(static_cast<png_structp>(png_));
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed_ || !closed) {
    error = path_.string() + ": cannot write the file";
    return false;
  }
  return true;
}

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
