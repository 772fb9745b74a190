// DOS files held in memory, for the fuzz targets: nothing the fuzzer types or
// saves ever reaches the host's disk. Names match without regard to case;
// lines end at CR LF, LF or CR, as on the host file layer. An image file that
// does not exist is served with a fixed image, so that any texture a scene
// names can be loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace fuzz {

class MemoryDosFiles final : public platform::DosFiles {
 public:
  // `fallbackImage`: the bytes of a .bsv file served for every image name
  // that no file holds.
  explicit MemoryDosFiles(std::string fallbackImage) : fallbackImage_(std::move(fallbackImage)) {}

  void Put(std::string_view name, std::string bytes) { files_[Key(name)] = std::move(bytes); }
  const std::string* Find(std::string_view name) const;
  // How many times each image name (lower case) was opened for reading bytes.
  const std::map<std::string, int>& ImageOpens() const { return imageOpens_; }
  void ClearImageOpens() { imageOpens_.clear(); }

  bool OpenForBytes(std::string_view name) override;
  std::uint32_t FileSize() override;
  void DeleteFile(std::string_view name) override;
  bool OpenForReading(std::string_view name) override;
  std::string ReadLine() override;
  bool AtEnd() override;
  bool OpenForWriting(std::string_view name) override;
  bool WriteLine(std::string_view text) override;
  void OpenForReadingBytes(std::string_view name) override;
  std::size_t ReadBytes(std::span<std::uint8_t> dest) override;
  bool CloseFile() override;

 private:
  enum class Mode { kNone, kBytes, kReadLines, kWriteLines, kReadBytes };
  static std::string Key(std::string_view name);
  void Open(std::string key, Mode mode);
  std::string* OpenFile();

  std::string fallbackImage_;
  std::map<std::string, std::string> files_;
  std::map<std::string, int> imageOpens_;
  std::string openKey_;
  bool servingFallback_ = false;  // the open image is the fixed one
  std::size_t pos_ = 0;
  Mode mode_ = Mode::kNone;
};

}  // namespace fuzz
