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

  // Open for byte access; a file that did not exist now exists and is empty.
  virtual bool OpenForBytes(std::string_view name) = 0;
  // Length in bytes of the open file.
  virtual std::uint32_t FileSize() = 0;
  virtual void DeleteFile(std::string_view name) = 0;
  virtual bool OpenForReading(std::string_view name) = 0;
  // The next line without its line end.
  virtual std::string ReadLine() = 0;
  virtual bool AtEnd() = 0;
  // The file exists, empty, open for writing lines.
  virtual bool OpenForWriting(std::string_view name) = 0;
  virtual bool WriteLine(std::string_view text) = 0;
  // Open for reading bytes from the start. A file that is missing or cannot be
  // read ends the program with the file layer's message and the name
  // ("File not found: marble.bsv"), exit status 1.
  virtual void OpenForReadingBytes(std::string_view name) = 0;
  // Copies up to dest.size() bytes in file order; returns how many were read.
  virtual std::size_t ReadBytes(std::span<std::uint8_t> dest) = 0;
  virtual void CloseFile() = 0;
};

}  // namespace platform
