// The test machine's temporary directory and file helpers.
#include "common/test_machine.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "scene/bsv_format.h"

namespace test_support {
namespace {

// Each machine gets temporary directories of its own, so tests do not see one another's files, and
// the destructor removes them. The constructors differ only in whether the data folder is the
// caller's or a fresh one that the machine owns. The member file helpers work on `dir_` directly
// through host streams, beside the emulated DOS layer that is built over the same directory.
std::filesystem::path MakeFreshDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "retroray-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
  return pattern;
}

}  // namespace

std::filesystem::path BuildDataDir() {
#ifdef RETRORAY_DATA_DIR
  return RETRORAY_DATA_DIR;
#else
  return {};
#endif
}

std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The temporary stream closes at the end of the statement, so the bytes have left its buffer when
// this returns.
void WriteHostFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Members are built in the order the header declares them, so both paths exist before `files`, and
// `pc` and `files` before Connect joins them into `state`.
TestMachine::TestMachine(const std::filesystem::path& dataDir)
    : dir_(MakeFreshDirectory()),
      dataDir_(dataDir),
      files(dir_, dataDir_),
      state(pc.Connect(files)) {
  pc.EchoPrintedLines(false);
}

TestMachine::TestMachine(OwnDataDir)
    : dir_(MakeFreshDirectory()),
      dataDir_(MakeFreshDirectory()),
      ownsDataDir_(true),
      files(dir_, dataDir_),
      state(pc.Connect(files)) {
  pc.EchoPrintedLines(false);
}

// The open DOS file is closed before its directory goes. The error code keeps a failed removal
// from throwing out of a destructor, and a data folder passed in by the caller is left in place.
TestMachine::~TestMachine() {
  files.CloseFile();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
  if (ownsDataDir_) std::filesystem::remove_all(dataDir_, ignored);
}

void TestMachine::WriteFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(dir_ / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TestMachine::WriteBsv(std::string_view name, std::uint16_t length,
                           const std::vector<std::int16_t>& values) const {
  const scene::bsv::Header header = scene::bsv::MakeHeader(length);
  std::string bytes(header.begin(), header.end());
  // Low byte first: -2 is 0xFFFE and is written as FE FF.
  for (const std::int16_t v : values) {
    bytes.push_back(static_cast<char>(static_cast<std::uint16_t>(v) & 0xFF));
    bytes.push_back(static_cast<char>(static_cast<std::uint16_t>(v) >> 8));
  }
  WriteFile(name, bytes);
}

std::string TestMachine::ReadFile(std::string_view name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool TestMachine::FileExists(std::string_view name) const {
  return std::filesystem::exists(dir_ / name);
}

void TestMachine::SetGraphicsMode() {
  platform::RegisterBlock regs;
  regs.ax = 0x0013;
  pc.Interrupt10(regs, false);
  pc.ClearBiosCalls();
}

}  // namespace test_support
