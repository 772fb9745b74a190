// The DOS file layer: names of at most 8.3 characters matched without regard to
// case, text lines ended by CR LF, and at most one file open at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // Open for byte access. A missing file, or a name that is no ordinary file
  // (a folder, FIFO, device), does not open and nothing is created: the
  // callers take that as no file. A file that exists but cannot be read
  // opens for its size only.
  virtual bool OpenForBytes(std::string_view name) = 0;
  // Length in bytes of the open file.
  virtual std::uint32_t FileSize() = 0;
  // Deletes an ordinary file; anything else under the name stays.
  virtual void DeleteFile(std::string_view name) = 0;
  virtual bool OpenForReading(std::string_view name) = 0;
  // The next line without its line end.
  virtual std::string ReadLine() = 0;
  virtual bool AtEnd() = 0;
  // Open for writing lines into a new, empty file that CloseFile puts in
  // place of the old one; until then, and if anything fails, the old file
  // stays as it was.
  virtual bool OpenForWriting(std::string_view name) = 0;
  virtual bool WriteLine(std::string_view text) = 0;
  // Open for reading bytes from the start. A file that is missing or cannot be
  // read ends the program with the file layer's message and the name
  // ("File not found: marble.bsv"), exit status 1.
  virtual void OpenForReadingBytes(std::string_view name) = 0;
  // Copies up to dest.size() bytes in file order; returns how many were read.
  virtual std::size_t ReadBytes(std::span<std::uint8_t> dest) = 0;
  // Closes the open file. False when a file open for writing could not be
  // written whole (a full disk, a write error): the old file then stays.
  // Opening another file without closing this one drops what was written.
  virtual bool CloseFile() = 0;
};

}  // namespace platform
