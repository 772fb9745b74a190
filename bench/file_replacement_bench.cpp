// What writing a picture through the one writer costs the batch run, which
// ends by saving its screenshot (about 100 KB for the showcase at 640x480):
// the bytes written over the old file in place, as screenshots once were;
// through a temporary file renamed over the old one, without flushing; and
// as the program does it, with the file and its folder flushed to the disk.
// The second less the first is the temporary's and the rename's own cost;
// the third less the second is what the disk takes to make the picture
// durable, and depends on the disk alone. The folder is made under the
// system's temporary folder: TMPDIR chooses the disk that is measured.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/host_file_replacement.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPictureBytes = 100 << 10;

// A folder of its own holding an old picture, removed at the end.
class PictureFolder {
 public:
  PictureFolder()
      : dir_(fs::temp_directory_path() / ("retroray-bench-" + std::to_string(getpid()))),
        bytes_(kPictureBytes) {
    fs::create_directories(dir_);
    for (std::size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<std::uint8_t>(i * 7);
    Replace(platform::FileReplacement());
  }
  ~PictureFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;

  fs::path Picture() const { return dir_ / "shot.png"; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  bool Replace(platform::FileReplacement&& file) const {
    return file.Begin(Picture()) && file.Write(bytes_) && file.Commit();
  }

 private:
  fs::path dir_;
  std::vector<std::uint8_t> bytes_;
};

void Report(benchmark::State& bench, bool ok) {
  if (!ok) bench.SkipWithError("the picture could not be written");
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * kPictureBytes));
}

void BM_PictureInPlace(benchmark::State& bench) {
  const PictureFolder folder;
  bool ok = true;
  for (auto _ : bench) {
    const int fd = open(folder.Picture().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const auto& bytes = folder.Bytes();
    ok = ok && fd >= 0 && write(fd, bytes.data(), bytes.size()) == std::ssize(bytes);
    ok = ok && close(fd) == 0;
  }
  Report(bench, ok);
}

void BM_PictureRenamedUnflushed(benchmark::State& bench) {
  const PictureFolder folder;
  const platform::FileReplacement::SyncCalls noFlush{
      [](int) { return 0; },
      [](const char* from, const char* to) { return std::rename(from, to); }};
  bool ok = true;
  for (auto _ : bench) ok = ok && folder.Replace(platform::FileReplacement(noFlush));
  Report(bench, ok);
}

void BM_PictureAsTheProgramWritesIt(benchmark::State& bench) {
  const PictureFolder folder;
  bool ok = true;
  for (auto _ : bench) ok = ok && folder.Replace(platform::FileReplacement());
  Report(bench, ok);
}

BENCHMARK(BM_PictureInPlace)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PictureRenamedUnflushed)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PictureAsTheProgramWritesIt)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
