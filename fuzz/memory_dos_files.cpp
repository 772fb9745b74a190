// The in-memory file layer: one open file at a time, a read position into it.
#include "memory_dos_files.h"

#include <algorithm>

namespace fuzz {

// Folds only the letters A to Z, so "SCENE.SCN" becomes "scene.scn" and other bytes stay as they
// are. Every key in files_ and openKey_ has passed through here.
std::string MemoryDosFiles::Key(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

const std::string* MemoryDosFiles::Find(std::string_view name) const {
  const auto it = files_.find(Key(name));
  return it == files_.end() ? nullptr : &it->second;
}

// Expects a key already folded by Key. Closing first also clears servingFallback_, so a caller
// that wants the flag must set it afterwards.
void MemoryDosFiles::Open(std::string key, Mode mode) {
  CloseFile();
  openKey_ = std::move(key);
  mode_ = mode;
  pos_ = 0;
}

// Looks the file up again on each call instead of keeping a pointer, so an entry erased while open
// gives null, not a dangling pointer.
std::string* MemoryDosFiles::OpenFile() {
  if (mode_ == Mode::kNone) return nullptr;
  if (servingFallback_) return &fallbackImage_;  // only ever read
  const auto it = files_.find(openKey_);
  return it == files_.end() ? nullptr : &it->second;
}

bool MemoryDosFiles::OpenForBytes(std::string_view name) {
  std::string key = Key(name);
  if (files_.find(key) == files_.end()) {  // a missing file is not created
    CloseFile();
    return false;
  }
  Open(std::move(key), Mode::kBytes);
  return true;
}

std::uint32_t MemoryDosFiles::FileSize() {
  const std::string* file = OpenFile();
  return file == nullptr ? 0 : static_cast<std::uint32_t>(file->size());
}

void MemoryDosFiles::DeleteFile(std::string_view name) {
  const std::string key = Key(name);
  // The fallback image is not an entry of files_, so deleting its name leaves it open.
  if (mode_ != Mode::kNone && key == openKey_ && !servingFallback_) CloseFile();
  files_.erase(key);
}

bool MemoryDosFiles::OpenForReading(std::string_view name) {
  std::string key = Key(name);
  // Unlike OpenForBytes, a failure here leaves the earlier file open at its position.
  if (files_.find(key) == files_.end()) return false;
  Open(std::move(key), Mode::kReadLines);
  return true;
}

std::string MemoryDosFiles::ReadLine() {
  std::string line;
  const std::string* file = mode_ == Mode::kReadLines ? OpenFile() : nullptr;
  if (file == nullptr) return line;
  while (pos_ < file->size()) {
    const char c = (*file)[pos_++];
    if (c == '\n') break;
    if (c == '\r') {
      // CR LF counts as one line end: "a\r\n\r\nb" reads as "a", "" and "b".
      if (pos_ < file->size() && (*file)[pos_] == '\n') ++pos_;
      break;
    }
    line.push_back(c);
  }
  return line;
}

bool MemoryDosFiles::AtEnd() {
  const std::string* file = mode_ == Mode::kReadLines ? OpenFile() : nullptr;
  return file == nullptr || pos_ >= file->size();
}

bool MemoryDosFiles::OpenForWriting(std::string_view name) {
  std::string key = Key(name);
  // Creates the entry if it is missing and empties it if not, so OpenFile finds it for WriteLine.
  files_[key].clear();
  Open(std::move(key), Mode::kWriteLines);
  return true;
}

bool MemoryDosFiles::WriteLine(std::string_view text) {
  std::string* file = mode_ == Mode::kWriteLines ? OpenFile() : nullptr;
  if (file == nullptr) return false;
  file->append(text);
  file->append("\r\n");
  return true;
}

void MemoryDosFiles::OpenForReadingBytes(std::string_view name) {
  std::string key = Key(name);
  ++imageOpens_[key];
  // Looked up before the key is moved from.
  const bool present = files_.find(key) != files_.end();
  Open(std::move(key), Mode::kReadBytes);
  servingFallback_ = !present;
}

std::size_t MemoryDosFiles::ReadBytes(std::span<std::uint8_t> dest) {
  const std::string* file =
      mode_ == Mode::kReadBytes || mode_ == Mode::kBytes ? OpenFile() : nullptr;
  // Put can replace an open file with a shorter one; this test keeps the subtraction below from
  // wrapping.
  if (file == nullptr || pos_ >= file->size()) return 0;
  // With 10 bytes, pos_ at 7 and room for 8, 3 are copied.
  const std::size_t n = std::min(dest.size(), file->size() - pos_);
  std::copy_n(file->begin() + static_cast<std::ptrdiff_t>(pos_), n, dest.begin());
  pos_ += n;
  return n;
}

bool MemoryDosFiles::CloseFile() {
  mode_ = Mode::kNone;
  openKey_.clear();
  servingFallback_ = false;
  pos_ = 0;
  return true;
}

}  // namespace fuzz
