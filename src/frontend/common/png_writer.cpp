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
// calls, and the sink's failures are kept as a flag instead of a jump. Both
// encoders only make bytes; the files they go to are made by the writer.
#include "frontend/common/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/worker_threads.h"

namespace frontend {
namespace {

// The header; false when libpng failed.
bool StartPng(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height,
              int bitDepth = 8) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, bitDepth, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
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
constexpr int kMaxBands = 16;
// Bands smaller than this are not worth compressing on their own.
constexpr std::size_t kMinBandBytes = 48 * 1024;

void PutBigEndian(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// One band of rows as raw deflate data, each row behind its filter byte (0:
// none), ended with a sync flush or, for the last band, as the end of the
// stream. The band fetches its own rows, so that fetching them is shared out
// as well, and works out the checksums of its part. Everything it needs lies
// in one piece of memory handed to it (zlib's own buffers too): the bands
// allocate nothing while they run side by side, since threads allocating at
// once wait for each other on the heap. ok is false if zlib fails.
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
  uLong adler = 0;          // of the rows with their filter bytes
  uLong crc = 0;            // of the compressed bytes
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
    crc = crc32(crc32(0, nullptr, 0), Out(), static_cast<uInt>(outSize));
  }
};

// The rows cut into bands and compressed, on the host's helper threads as
// far as they are free; false if zlib fails. The bands depend on the
// picture's size alone, so a picture makes the same file however many
// threads there are: the threads take the bands one after another as they
// come free.
bool CompressBands(const RowSource& source, std::size_t rowBytes, int rows,
                   std::vector<Band>& bands, std::unique_ptr<std::uint8_t[]>& memory) {
  const auto height = static_cast<std::size_t>(rows);
  const std::size_t wanted = std::clamp<std::size_t>(rowBytes * height / kMinBandBytes, 1,
                                                     std::min<std::size_t>(kMaxBands, height));
  // Whole rows per band, and no band left empty: the last one must end the
  // stream.
  const std::size_t rowsPerBand = (height + wanted - 1) / wanted;
  const std::size_t bandCount = (height + rowsPerBand - 1) / rowsPerBand;
  bands.assign(bandCount, Band{});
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
  memory.reset(new std::uint8_t[memoryBytes]);
  std::size_t at = 0;
  for (Band& band : bands) {
    band.memory = memory.get() + at;
    at += band.MemoryBytes();
  }
  std::atomic<std::size_t> next{0};
  const auto compressBands = [&] {
    for (std::size_t b = next.fetch_add(1); b < bandCount; b = next.fetch_add(1)) {
      bands[b].Compress();
    }
  };
  platform::WorkerThreads::Run run = platform::WorkerThreads::Shared().Start(
      static_cast<int>(bandCount) - 1, [&](int) { compressBands(); });
  compressBands();
  run.Finish();
  return std::all_of(bands.begin(), bands.end(), [](const Band& band) { return band.ok; });
}

}  // namespace

bool EncodePng(int width, int height, const RowSource& source, const ByteSink& sink,
               std::string& error) {
  // The format's limit on a side; far more than any screen here.
  constexpr int kMaxSide = 1 << 16;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    error = "no picture to save";
    return false;
  }
  std::vector<Band> bands;
  std::unique_ptr<std::uint8_t[]> memory;
  if (!CompressBands(source, static_cast<std::size_t>(width) * 3, height, bands, memory)) {
    error = "cannot compress the picture";
    return false;
  }
  std::size_t compressed = 0;
  for (const Band& band : bands) compressed += band.outSize;
  const std::size_t idatSize = 2 + compressed + 4;  // zlib header, deflate data, Adler-32

  // Signature, IHDR and the start of IDAT; then the bands; then the end of
  // IDAT and IEND.
  std::uint8_t head[8 + 25 + 8 + 2] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::uint8_t* ihdr = head + 8;
  PutBigEndian(ihdr, 13);
  std::memcpy(ihdr + 4, "IHDR", 4);
  PutBigEndian(ihdr + 8, static_cast<std::uint32_t>(width));
  PutBigEndian(ihdr + 12, static_cast<std::uint32_t>(height));
  const std::uint8_t format[5] = {8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, filters, no interlace
  std::memcpy(ihdr + 16, format, 5);
  PutBigEndian(ihdr + 21, static_cast<std::uint32_t>(crc32(0, ihdr + 4, 17)));
  std::uint8_t* idat = ihdr + 25;
  PutBigEndian(idat, static_cast<std::uint32_t>(idatSize));
  std::memcpy(idat + 4, "IDAT", 4);
  idat[8] = 0x78;  // deflate, 32 KB window
  idat[9] = 0x01;  // fastest level

  uLong adler = adler32(0, nullptr, 0);
  uLong crc = crc32(0, idat + 4, 6);
  for (const Band& band : bands) {
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.Bytes()));
    crc = crc32_combine(crc, band.crc, static_cast<z_off_t>(band.outSize));
  }
  std::uint8_t tail[4 + 4 + 12];
  PutBigEndian(tail, static_cast<std::uint32_t>(adler));
  crc = crc32(crc, tail, 4);
  PutBigEndian(tail + 4, static_cast<std::uint32_t>(crc));
  const std::uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  std::memcpy(tail + 8, iend, 12);

  const auto bytes = [](const std::uint8_t* data, std::size_t size) {
    return std::span<const std::uint8_t>(data, size);
  };
  bool written = sink(bytes(head, sizeof head));
  for (const Band& band : bands) written = written && sink(bytes(band.Out(), band.outSize));
  written = written && sink(bytes(tail, sizeof tail));
  if (!written) error = "cannot write the picture";
  return written;
}

namespace {

// The file `path` ("-": standard output) with the bytes `encode` gives its
// sink; the old file stays unless all of them are written and in place.
bool WriteThroughReplacement(const std::filesystem::path& path,
                             const std::function<bool(const ByteSink&, std::string&)>& encode,
                             std::string& error) {
  platform::FileReplacement file;
  if (!file.BeginOutput(path)) {
    error = file.Name() + ": " + file.Error();
    return false;
  }
  const ByteSink sink = [&file](std::span<const std::uint8_t> bytes) { return file.Write(bytes); };
  std::string encodeError;
  const bool encoded = encode(sink, encodeError);
  if (encoded && file.Commit()) return true;
  const bool byFile = !file.Error().empty();
  file.Abandon();
  error = byFile ? file.Name() + ": " + file.Error() : encodeError;
  return false;
}

}  // namespace

std::unique_ptr<PngRowEncoder> PngRowEncoder::Create(int width, int height, ByteSink sink,
                                                     std::string& error, int bitDepth) {
  if (width <= 0 || height <= 0 || (bitDepth != 8 && bitDepth != 16)) {
    error = "no picture to save";
    return nullptr;
  }
  std::unique_ptr<PngRowEncoder> encoder(new PngRowEncoder);
  encoder->sink_ = std::move(sink);
  encoder->rowBytes_ = static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(bitDepth / 8);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  encoder->png_ = png;
  encoder->info_ = info;
  if (!png || !info) {
    error = "out of memory";
    return nullptr;
  }
  png_set_write_fn(
      png, encoder.get(),
      [](png_structp p, png_bytep data, png_size_t size) { TakeBytes(p, data, size); },
      [](png_structp) {});
  if (!StartPng(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                bitDepth) ||
      encoder->failed_) {
    error = "cannot write the picture";
    return nullptr;
  }
  return encoder;
}

// libpng's output: into the sink, a failure kept for the next row to report.
void PngRowEncoder::TakeBytes(void* png, std::uint8_t* data, std::size_t size) {
  auto& encoder = *static_cast<PngRowEncoder*>(png_get_io_ptr(static_cast<png_structp>(png)));
  if (!encoder.failed_) encoder.failed_ = !encoder.sink_(std::span<const std::uint8_t>(data, size));
}

PngRowEncoder::~PngRowEncoder() {
  if (png_) {
    auto png = static_cast<png_structp>(png_);
    auto info = static_cast<png_infop>(info_);
    png_destroy_write_struct(&png, info ? &info : nullptr);
  }
}

bool PngRowEncoder::WriteRow(std::span<const std::uint8_t> rgb) {
  if (failed_ || rgb.size() != rowBytes_) return false;
  failed_ = !PngRow(static_cast<png_structp>(png_), rgb.data()) || failed_;
  return !failed_;
}

bool PngRowEncoder::Finish() {
  if (!failed_) failed_ = !EndPng(static_cast<png_structp>(png_)) || failed_;
  return !failed_;
}

std::unique_ptr<PngRowWriter> PngRowWriter::Create(const std::filesystem::path& path, int width,
                                                   int height, std::string& error, int bitDepth) {
  std::unique_ptr<PngRowWriter> writer(new PngRowWriter);
  platform::FileReplacement& file = writer->file_;
  if (!file.BeginOutput(path)) {
    error = file.Name() + ": " + file.Error();
    return nullptr;
  }
  writer->encoder_ = PngRowEncoder::Create(
      width, height, [&file](std::span<const std::uint8_t> bytes) { return file.Write(bytes); },
      error, bitDepth);
  if (!writer->encoder_) {
    if (!file.Error().empty()) error = file.Name() + ": " + file.Error();
    return nullptr;
  }
  return writer;
}

bool PngRowWriter::Finish(std::string& error) {
  if (encoder_->Finish() && file_.Commit()) return true;
  error = Error();
  file_.Abandon();
  return false;
}

std::string PngRowWriter::Error() const {
  return file_.Name() + ": " + (file_.Error().empty() ? "cannot write the picture" : file_.Error());
}

bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgb, std::string& error) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    error = "no picture to save";
    return false;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  const RowSource rows = [rgb, rowBytes](int first, int count, std::uint8_t* out) {
    std::memcpy(out, rgb.data() + static_cast<std::size_t>(first) * rowBytes,
                static_cast<std::size_t>(count) * rowBytes);
  };
  return WriteThroughReplacement(
      path,
      [&](const ByteSink& sink, std::string& encodeError) {
        return EncodePng(width, height, rows, sink, encodeError);
      },
      error);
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
  return WriteThroughReplacement(
      path,
      [&](const ByteSink& sink, std::string& encodeError) {
        return EncodePng(width, height, rows, sink, encodeError);
      },
      error);
}

}  // namespace frontend
