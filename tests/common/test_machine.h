// A whole machine for tests: an emulated PC, DOS files over a fresh temporary
// directory (removed afterwards) with the build's data folder (or one of its
// own) behind it, and a ProgramState wired to both.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulated_pc.h"
#include "platform/host_dos_files.h"
#include "program/program_state.h"

namespace test_support {

// The data folder the build makes (cursor, bump map, textures).
std::filesystem::path BuildDataDir();

// The bytes of any host file (empty when it cannot be read), and a host file
// made to hold `bytes`.
std::string ReadHostFile(const std::filesystem::path& path);
void WriteHostFile(const std::filesystem::path& path, std::string_view bytes);

class TestMachine {
 public:
  // `dataDir` is where the fixed images and shipped textures are found. The
  // PC starts in text mode and keeps printed lines off stdout (tests read
  // them from pc.PrintedLines()).
  explicit TestMachine(const std::filesystem::path& dataDir = BuildDataDir());
  // With a fresh data folder of its own (removed afterwards), empty until the
  // test writes into it: for tests of what is found there and what is missing.
  struct OwnDataDir {};
  explicit TestMachine(OwnDataDir);
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  // The host directory that stands for the DOS current directory.
  const std::filesystem::path& Dir() const { return dir_; }
  // The data folder behind it.
  const std::filesystem::path& DataDir() const { return dataDir_; }
  void WriteFile(std::string_view name, std::string_view bytes) const;
  // A .bsv image file with the given length field and 16-bit values (which
  // may be fewer or more than the length says).
  void WriteBsv(std::string_view name, std::uint16_t length,
                const std::vector<std::int16_t>& values) const;
  // The file's bytes; empty when it does not exist.
  std::string ReadFile(std::string_view name) const;
  bool FileExists(std::string_view name) const;
  // BIOS mode 0x13, as start-up sets it, with the BIOS call log cleared.
  void SetGraphicsMode();

 private:
  // First: the file layer below is made over them.
  std::filesystem::path dir_;
  std::filesystem::path dataDir_;
  bool ownsDataDir_ = false;

 public:
  platform::EmulatedPc pc;
  platform::HostDosFiles files;
  program::ProgramState state;
};

}  // namespace test_support
