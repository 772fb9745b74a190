// Test helpers for the scene folder: a fresh host folder standing for the DOS
// current directory, .bsv files written into it, and scene texts from lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_dos_files.h"
#include "scene/bsv_format.h"
#include "scene/scene_text.h"

namespace scene::testing {

class SceneFolder {
 public:
  SceneFolder() {
    std::filesystem::create_directories(root_ / "cur");
    std::filesystem::create_directories(root_ / "data");
  }
  ~SceneFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  SceneFolder(const SceneFolder&) = delete;
  SceneFolder& operator=(const SceneFolder&) = delete;

  std::filesystem::path Dir() const { return root_ / "cur"; }
  std::filesystem::path DataDir() const { return root_ / "data"; }
  platform::HostDosFiles& Files() { return files_; }

  void WriteFile(std::string_view name, std::string_view bytes) const {
    std::ofstream out(Dir() / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // A .bsv file with the given length field and 16-bit values (which may be
  // fewer or more than the length says).
  void WriteBsv(std::string_view name, std::uint16_t length,
                const std::vector<std::int16_t>& values) const {
    const bsv::Header header = bsv::MakeHeader(length);
    std::string bytes(header.begin(), header.end());
    for (const std::int16_t v : values) {
      bytes.push_back(static_cast<char>(static_cast<std::uint16_t>(v) & 0xFF));
      bytes.push_back(static_cast<char>(static_cast<std::uint16_t>(v) >> 8));
    }
    WriteFile(name, bytes);
  }
  // A full-size texture whose every texel of plane c is value + c.
  void WriteTexture(std::string_view name, std::int16_t value) const {
    std::vector<std::int16_t> v(3 * 4096);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::int16_t>(value + i / 4096);
    WriteBsv(name, bsv::kTextureLength, v);
  }

 private:
  static std::filesystem::path FreshRoot() {
    std::random_device rd;
    return std::filesystem::temp_directory_path() /
           ("rr_scene_" + std::to_string(rd()) + "_" + std::to_string(rd()));
  }

  std::filesystem::path root_ = FreshRoot();
  platform::HostDosFiles files_{root_ / "cur", root_ / "data"};
};

inline SceneText TextOf(const std::vector<std::string>& lines) {
  SceneText text;
  for (std::size_t i = 0; i < lines.size() && i < kSceneLines; ++i) {
    text.SetLine(static_cast<int>(i), lines[i]);
  }
  return text;
}

}  // namespace scene::testing
