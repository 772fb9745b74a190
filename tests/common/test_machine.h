// A whole machine for tests: an emulated PC, DOS files over a fresh temporary
// directory (removed afterwards) with the build's data folder behind it, and a
// ProgramState wired to both.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/emulated_pc.h"
#include "platform/host_dos_files.h"
#include "shell/program_state.h"

namespace test_support {

// The data folder the build makes (cursor, bump map, textures).
std::filesystem::path BuildDataDir();

class TestMachine {
 public:
  // `dataDir` is where the fixed images and shipped textures are found. The
  // PC starts in text mode and keeps printed lines off stdout (tests read
  // them from pc.PrintedLines()).
  explicit TestMachine(const std::filesystem::path& dataDir = BuildDataDir());
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  // The host directory that stands for the DOS current directory.
  const std::filesystem::path& Dir() const { return dir_; }
  void WriteFile(std::string_view name, std::string_view bytes) const;
  // The file's bytes; empty when it does not exist.
  std::string ReadFile(std::string_view name) const;
  bool FileExists(std::string_view name) const;
  // BIOS mode 0x13, as start-up sets it, with the BIOS call log cleared.
  void SetGraphicsMode();

 private:
  std::filesystem::path dir_;  // first: the file layer below is made over it

 public:
  platform::EmulatedPc pc;
  platform::HostDosFiles files;
  shell::ProgramState state;
};

}  // namespace test_support
