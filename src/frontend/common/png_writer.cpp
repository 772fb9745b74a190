// PNG output. Every picture is written the same way: its rows are gathered
// into bands of 64 to 256 KB, each band compressed on its own with zlib as a
// piece of the one deflate stream the format holds (every band but the last
// ends on a byte boundary with a sync flush, and no band refers back into the
// one before, so the pieces joined are one valid stream), each piece in an
// IDAT chunk of its own. Rows are handed out in order to this thread and the
// host's helpers, one at a time where fetching a row means tracing it (an
// export) and a band at a time where the rows are there already (a
// screenshot); whoever fetches the last row of a band compresses it, and
// this thread hands the bands to the sink in order. So an export's tracing
// and its compression run side by side on every core, and only a band's
// worth of compression follows the last row; a screenshot's bands are all
// compressed at once from the start, instead of each waiting for every
// thread to have copied the rows before it. At most kSlots bands are held at
// once: a helper ahead of the sink by that much waits for it. The fastest
// zlib level and no row filters: the file is a fifth (a screenshot) to a half
// (a big export of smooth shading) larger than libpng's default would make
// it, for a quarter of the time or less. The bands depend on the picture's
// size alone, so a picture makes the same bytes however many threads there
// are, and however its rows are handed out.
#include "frontend/common/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/worker_threads.h"

namespace frontend {
namespace {

constexpr int kLevel = 1;
// The raw data of a band (its rows behind their filter bytes, at least one
// row): a sixteenth of the picture, so that a screenshot's bands keep every
// core busy, but at least 64 KB, below which compressing a band costs more in
// starting than it saves, and at most 256 KB, beyond which bigger bands
// shrink the file by less than 2%.
constexpr std::size_t kBands = 16;
constexpr std::size_t kMinBandBytes = 64 * 1024;
constexpr std::size_t kMaxBandBytes = 256 * 1024;
// Bands in flight at once, each with memory of its own: rows handed out one
// at a time, enough that a helper the system stops for a while holds up
// nobody, while the memory stays a few megabytes; a band at a time, one for
// each thread; with no helper, one. Every slot's memory is touched the first
// time it is used, a few hundred KB, which the system makes dear (a first
// touch of a page costs microseconds on a virtual machine): a screenshot on
// one thread took nearly twice as long to compress with a slot for each
// band.
constexpr int kSlots = 32;

int SlotsFor(int bandCount, RowHandout handout) {
  const int helpers = platform::WorkerThreads::Shared().HelperCount();
  const int wanted = helpers == 0 ? 1 : handout == RowHandout::kByBand ? helpers + 1 : kSlots;
  return std::min({bandCount, kSlots, wanted});
}
// zlib's buffers for a 32 KB window at memory level 8 come to about 270 KB.
constexpr std::size_t kZlibBytes = 320 * 1024;
// Chunk length and type before a band's data, the CRC after it.
constexpr std::size_t kChunkHead = 8;
constexpr std::size_t kChunkTail = 4;

void PutBigEndian(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// One band: its rows, and once compressed its IDAT chunk and the Adler-32 of
// its rows with their filter bytes (0: none). done is set, and waited on,
// once the chunk is there; ok is false if zlib failed.
struct Band {
  int first = 0, rowCount = 0;
  std::atomic<int> rowsLeft{0};
  std::atomic<std::uint8_t> done{0};
  std::size_t chunkSize = 0;
  uLong adler = 0;
  bool ok = false;
};

// Memory for one band in flight, all in one piece (zlib's buffers too): the
// bands allocate nothing while they run side by side, since threads
// allocating at once wait for each other on the heap.
struct Slot {
  std::uint8_t* memory = nullptr;
  std::size_t zlibUsed = 0;
};

// Rows of a band, of picture rows of `rowBytes` with their filter bytes.
int BandRows(std::size_t rowBytes, int height) {
  const std::size_t bytes = std::clamp(rowBytes * static_cast<std::size_t>(height) / kBands,
                                       kMinBandBytes, kMaxBandBytes);
  return static_cast<int>(
      std::clamp<std::size_t>(bytes / rowBytes, 1, static_cast<std::size_t>(height)));
}

class BandEncoder {
 public:
  BandEncoder(std::size_t rowBytes, int height, const RowSource& source, RowHandout handout)
      : source_(source),
        height_(height),
        rowBytes_(rowBytes),
        bandRows_(BandRows(rowBytes_ + 1, height)),
        claimRows_(handout == RowHandout::kByBand ? bandRows_ : 1),
        bandCount_((height + bandRows_ - 1) / bandRows_),
        slotCount_(SlotsFor(bandCount_, handout)),
        bands_(new Band[static_cast<std::size_t>(bandCount_)]),
        slots_(new Slot[static_cast<std::size_t>(slotCount_)]) {
    for (int b = 0; b < bandCount_; ++b) {
      Band& band = bands_[b];
      band.first = b * bandRows_;
      band.rowCount = std::min(bandRows_, height - band.first);
      band.rowsLeft.store(band.rowCount, std::memory_order_relaxed);
    }
    // Not cleared: every byte is written before it is read, and the pages are
    // first touched by the bands, side by side.
    memory_.reset(new std::uint8_t[SlotBytes() * static_cast<std::size_t>(slotCount_)]);
    for (int s = 0; s < slotCount_; ++s) {
      slots_[s].memory = memory_.get() + SlotBytes() * static_cast<std::size_t>(s);
    }
  }

  // Compresses every band and hands the bytes to `sink` in order: `head`
  // (once the helpers are at work), the chunks of the bands, then one holding
  // the stream's Adler-32. False, with nothing more given to the sink, once a
  // band or the sink fails.
  bool Run(std::span<const std::uint8_t> head, const ByteSink& sink,
           const std::function<void(int rows)>& progress, bool& sinkFailed);

 private:
  std::size_t RawBytes() const { return (rowBytes_ + 1) * static_cast<std::size_t>(bandRows_); }
  // The worst case of deflate (stored blocks), the closing flush and the
  // stream's two header bytes in the first band.
  std::size_t OutCapacity() const {
    return kChunkHead + 2 + compressBound(static_cast<uLong>(RawBytes())) + 64 + kChunkTail;
  }
  std::size_t SlotBytes() const { return (RawBytes() + OutCapacity() + kZlibBytes + 15) & ~15; }
  std::uint8_t* Raw(int band) const { return slots_[band % slotCount_].memory; }
  std::uint8_t* Chunk(int band) const { return Raw(band) + RawBytes(); }
  std::uint8_t* Zlib(int band) const { return Chunk(band) + OutCapacity(); }

  // zlib's allocator: pieces of the slot's memory, 16-byte aligned; should
  // a zlib need more than that, the heap.
  static voidpf Allocate(voidpf opaque, uInt items, uInt size);
  static void Release(voidpf opaque, voidpf piece);

  // Rows r.. of a claim into their band; the band compressed once its last
  // row is in.
  void FetchClaim(int r);
  void FetchRow(int r);
  void Compress(int b);
  // A helper's share: claims taken in turn until there are none, or until
  // the run stops.
  void Help();
  // This thread's share while it waits for band `b`: a claim, if one is left
  // within the bands that may be held; false if there is none.
  bool HelpWith(int b);

  const RowSource& source_;
  const int height_;
  const std::size_t rowBytes_;
  const int bandRows_;
  const int claimRows_;  // rows handed out at once: 1, or a band's (claims never span two bands)
  const int bandCount_;
  const int slotCount_;
  std::unique_ptr<Band[]> bands_;
  std::unique_ptr<Slot[]> slots_;
  std::unique_ptr<std::uint8_t[]> memory_;
  alignas(64) std::atomic<int> nextRow_{0};  // the first row of the next claim
  // Bands handed to the sink so far; a helper whose band has no free slot
  // waits on it. Moved past every band when the run stops early.
  alignas(64) std::atomic<int> written_{0};
  std::atomic<bool> stopping_{false};
};

voidpf BandEncoder::Allocate(voidpf opaque, uInt items, uInt size) {
  auto& [encoder, band] = *static_cast<std::pair<const BandEncoder*, int>*>(opaque);
  Slot& slot = encoder->slots_[band % encoder->slotCount_];
  const std::size_t bytes = (static_cast<std::size_t>(items) * size + 15) & ~std::size_t{15};
  if (slot.zlibUsed + bytes > kZlibBytes) return std::malloc(bytes);
  void* piece = encoder->Zlib(band) + slot.zlibUsed;
  slot.zlibUsed += bytes;
  return piece;
}

// The slot's own memory is reused as a whole, by the next band in it.
void BandEncoder::Release(voidpf opaque, voidpf piece) {
  auto& [encoder, band] = *static_cast<std::pair<const BandEncoder*, int>*>(opaque);
  const auto* p = static_cast<const std::uint8_t*>(piece);
  if (p < encoder->Zlib(band) || p >= encoder->Zlib(band) + kZlibBytes) std::free(piece);
}

void BandEncoder::FetchClaim(int r) {
  const int end = std::min(height_, r + claimRows_);
  for (; r < end; ++r) FetchRow(r);
}

void BandEncoder::FetchRow(int r) {
  const int b = r / bandRows_;
  std::uint8_t* row = Raw(b) + (rowBytes_ + 1) * static_cast<std::size_t>(r - bands_[b].first);
  row[0] = 0;  // no filter
  source_(r, 1, row + 1);
  if (bands_[b].rowsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) Compress(b);
}

void BandEncoder::Compress(int b) {
  Band& band = bands_[b];
  const bool last = b + 1 == bandCount_;
  const std::size_t raw = (rowBytes_ + 1) * static_cast<std::size_t>(band.rowCount);
  band.adler = adler32(adler32(0, nullptr, 0), Raw(b), static_cast<uInt>(raw));
  std::uint8_t* const chunk = Chunk(b);
  std::memcpy(chunk + 4, "IDAT", 4);
  std::uint8_t* data = chunk + kChunkHead;
  if (b == 0) {
    *data++ = 0x78;  // deflate, 32 KB window
    *data++ = 0x01;  // fastest level
  }
  slots_[b % slotCount_].zlibUsed = 0;
  std::pair<const BandEncoder*, int> owner(this, b);
  z_stream z{};
  z.zalloc = Allocate;
  z.zfree = Release;
  z.opaque = &owner;
  if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK) {
    z.next_in = Raw(b);
    z.avail_in = static_cast<uInt>(raw);
    z.next_out = data;
    z.avail_out = static_cast<uInt>(OutCapacity() - kChunkHead - 2 - kChunkTail);
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = (last ? result == Z_STREAM_END : result == Z_OK) && z.avail_in == 0;
    data += z.total_out;
    deflateEnd(&z);
  }
  const auto length = static_cast<std::size_t>(data - chunk) - kChunkHead;
  PutBigEndian(chunk, static_cast<std::uint32_t>(length));
  PutBigEndian(data,
               static_cast<std::uint32_t>(crc32(0, chunk + 4, static_cast<uInt>(length + 4))));
  band.chunkSize = kChunkHead + length + kChunkTail;
  band.done.store(1, std::memory_order_release);
  band.done.notify_one();
}

void BandEncoder::Help() {
  while (!stopping_.load(std::memory_order_relaxed)) {
    const int r = nextRow_.fetch_add(claimRows_, std::memory_order_relaxed);
    if (r >= height_) return;
    const int b = r / bandRows_;
    for (int written = written_.load(std::memory_order_acquire); b >= written + slotCount_;
         written = written_.load(std::memory_order_acquire)) {
      written_.wait(written, std::memory_order_acquire);
    }
    if (stopping_.load(std::memory_order_relaxed)) return;
    FetchClaim(r);
  }
}

bool BandEncoder::HelpWith(int b) {
  const int end = std::min(height_, (b + slotCount_) * bandRows_);
  for (int r = nextRow_.load(std::memory_order_relaxed); r < end;) {
    if (nextRow_.compare_exchange_weak(r, r + claimRows_, std::memory_order_relaxed)) {
      FetchClaim(r);
      return true;
    }
  }
  return false;
}

bool BandEncoder::Run(std::span<const std::uint8_t> head, const ByteSink& sink,
                      const std::function<void(int rows)>& progress, bool& sinkFailed) {
  platform::WorkerThreads::Run run;
  if (bandCount_ > 1) {
    const int claims = (height_ + claimRows_ - 1) / claimRows_;
    run = platform::WorkerThreads::Shared().Start(
        std::min(claims, platform::WorkerThreads::kMaxHelpers), [this](int) { Help(); });
  }
  bool ok = sink(head);
  if (!ok) sinkFailed = true;
  uLong adler = adler32(0, nullptr, 0);
  for (int b = 0; b < bandCount_ && ok; ++b) {
    Band& band = bands_[b];
    while (band.done.load(std::memory_order_acquire) == 0) {
      if (!HelpWith(b)) band.done.wait(0, std::memory_order_acquire);
    }
    ok = band.ok;
    if (ok && !sink(std::span<const std::uint8_t>(Chunk(b), band.chunkSize))) {
      ok = false;
      sinkFailed = true;
    }
    adler = adler32_combine(
        adler, band.adler,
        static_cast<z_off_t>((rowBytes_ + 1) * static_cast<std::size_t>(band.rowCount)));
    written_.store(b + 1, std::memory_order_release);
    written_.notify_all();
    if (ok && progress) progress(band.first + band.rowCount);
  }
  if (!ok) {
    // The helpers take no more rows; those waiting for a slot are let go.
    stopping_.store(true, std::memory_order_relaxed);
    written_.store(bandCount_, std::memory_order_release);
    written_.notify_all();
    run.Finish();
    return false;
  }
  run.Finish();
  // The stream's checksum in a chunk of its own, and the end.
  std::uint8_t tail[16 + 12] = {0, 0, 0, 4, 'I', 'D', 'A', 'T'};
  PutBigEndian(tail + 8, static_cast<std::uint32_t>(adler));
  PutBigEndian(tail + 12, static_cast<std::uint32_t>(crc32(0, tail + 4, 8)));
  const std::uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  std::memcpy(tail + 16, iend, 12);
  if (!sink(std::span<const std::uint8_t>(tail, sizeof tail))) {
    sinkFailed = true;
    return false;
  }
  return true;
}

}  // namespace

bool EncodePng(int width, int height, int bitDepth, const RowSource& source, const ByteSink& sink,
               std::string& error, const std::function<void(int rows)>& progress,
               RowHandout handout) {
  // The format's limit on a side; far more than any screen here.
  constexpr int kMaxSide = 1 << 16;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      (bitDepth != 8 && bitDepth != 16)) {
    error = "no picture to save";
    return false;
  }
  // Signature and IHDR.
  std::uint8_t head[8 + 25] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::uint8_t* ihdr = head + 8;
  PutBigEndian(ihdr, 13);
  std::memcpy(ihdr + 4, "IHDR", 4);
  PutBigEndian(ihdr + 8, static_cast<std::uint32_t>(width));
  PutBigEndian(ihdr + 12, static_cast<std::uint32_t>(height));
  // The bits of a channel, RGB, deflate, filters, no interlace.
  const std::uint8_t format[5] = {static_cast<std::uint8_t>(bitDepth), 2, 0, 0, 0};
  std::memcpy(ihdr + 16, format, 5);
  PutBigEndian(ihdr + 21, static_cast<std::uint32_t>(crc32(0, ihdr + 4, 17)));
  bool sinkFailed = false;
  BandEncoder encoder(static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(bitDepth / 8),
                      height, source, handout);
  if (encoder.Run(std::span<const std::uint8_t>(head, sizeof head), sink, progress, sinkFailed)) {
    return true;
  }
  error = sinkFailed ? "cannot write the picture" : "cannot compress the picture";
  return false;
}

std::unique_ptr<PngFileWriter> PngFileWriter::Create(const std::filesystem::path& path,
                                                     std::string& error) {
  std::unique_ptr<PngFileWriter> writer(new PngFileWriter);
  if (!writer->file_.BeginOutput(path)) {
    error = writer->file_.Name() + ": " + writer->file_.Error();
    return nullptr;
  }
  return writer;
}

bool PngFileWriter::Write(int width, int height, int bitDepth, const RowSource& rows,
                          std::string& error, const std::function<void(int rows)>& progress) {
  const ByteSink sink = [this](std::span<const std::uint8_t> bytes) { return file_.Write(bytes); };
  std::string encodeError;
  if (EncodePng(width, height, bitDepth, rows, sink, encodeError, progress) && file_.Commit()) {
    return true;
  }
  // The file's own reason where it has one ("No space left on device").
  error = file_.Name() + ": " + (file_.Error().empty() ? encodeError : file_.Error());
  file_.Abandon();
  return false;
}

namespace {

// The file `path` ("-": standard output) holding the picture; the old file
// stays unless all of it is written and in place. The rows are there to be
// copied, and the file is made as its first bytes come, once the helpers are
// at the bands: its checks and its making take place beside their work.
bool WritePngFile(const std::filesystem::path& path, int width, int height, const RowSource& rows,
                  std::string& error) {
  platform::FileReplacement file;
  bool begun = false;
  const auto begin = [&] {
    if (begun) return true;  // a file that failed to be made fails its writes
    begun = true;
    return file.BeginOutput(path);
  };
  const ByteSink sink = [&](std::span<const std::uint8_t> bytes) {
    return begin() && file.Write(bytes);
  };
  std::string encodeError;
  if (EncodePng(width, height, 8, rows, sink, encodeError, nullptr, RowHandout::kByBand) &&
      file.Commit()) {
    return true;
  }
  // A picture refused before its first bytes: the file is made all the same,
  // so that the name's own fault, if it has one, is the one told.
  begin();
  error = file.Name() + ": " + (file.Error().empty() ? encodeError : file.Error());
  file.Abandon();
  return false;
}

}  // namespace

RowSource PackedRgbRows(int width, std::span<const std::uint8_t> rgb) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  return [rgb, rowBytes](int first, int count, std::uint8_t* out) {
    std::memcpy(out, rgb.data() + static_cast<std::size_t>(first) * rowBytes,
                static_cast<std::size_t>(count) * rowBytes);
  };
}

bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgb, std::string& error) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    error = "no picture to save";
    return false;
  }
  return WritePngFile(path, width, height, PackedRgbRows(width, rgb), error);
}

bool SaveScreenshot(const platform::EmulatedPc& pc, const std::filesystem::path& path,
                    std::string& error) {
  const auto [width, height] = pc.CaptureSize();
  if (width == 0 || height == 0) {
    error = "the screen is in text mode: no picture to save";
    return false;
  }
  // Each row is captured by the thread that takes it.
  const RowSource rows = [&pc](int first, int count, std::uint8_t* out) {
    pc.CaptureRows(first, count, out);
  };
  return WritePngFile(path, width, height, rows, error);
}

}  // namespace frontend
