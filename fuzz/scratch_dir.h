// A fresh host folder per process for the targets that go through the host
// file layer; removed when the process ends normally.
#pragma once

#include <filesystem>
#include <string_view>

namespace fuzz {

// The folder `name` inside this process's scratch folder, created on first use.
const std::filesystem::path& ScratchDir(std::string_view name);

// Writes `bytes` as the file `path`, replacing it.
void WriteHostFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace fuzz
