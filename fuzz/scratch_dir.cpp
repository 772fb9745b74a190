// The scratch folder: one mkdtemp folder per process, with a folder per target.
#include "scratch_dir.h"

#include <stdlib.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace fuzz {
namespace {

class Scratch {
 public:
  Scratch() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "retroray-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    root_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& Dir(std::string_view name) {
    auto [it, added] = dirs_.try_emplace(std::string(name));
    if (added) {
      it->second = root_ / it->first;
      std::filesystem::create_directories(it->second);
    }
    return it->second;
  }

 private:
  std::filesystem::path root_;
  std::map<std::string, std::filesystem::path, std::less<>> dirs_;
};

}  // namespace

const std::filesystem::path& ScratchDir(std::string_view name) {
  static Scratch scratch;
  return scratch.Dir(name);
}

void WriteHostFile(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path.string());
  // An empty view may have no data pointer at all, which fwrite must not see.
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace fuzz
