// bsvtool: makes the program's data folder and converts .bsv images.
//   bsvtool makedata DIR              cursor, bump map and textures into DIR
//   bsvtool topng FILE.bsv OUT.png    a picture of a texture, bump map or cursor
//   bsvtool texture IN.png OUT.bsv    any PNG as a 64x64 texture
//   bsvtool thumbnail IN.png OUT.png  any PNG at a quarter of its size
#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bsv_file.h"
#include "convert.h"
#include "host_files.h"
#include "images.h"
#include "platform/end_signals.h"
#include "platform/escaped_text.h"
#include "png_file.h"

namespace {

constexpr std::string_view kUsage =
    "usage: bsvtool makedata DIR\n"
    "       bsvtool topng FILE.bsv OUT.png\n"
    "       bsvtool texture IN.png OUT.bsv\n"
    "       bsvtool thumbnail IN.png OUT.png\n"
    "       bsvtool --help | --version\n"
    "\n"
    "makedata  writes rtmouse.bsv, raybump.bsv and the shipped textures into DIR\n"
    "topng     draws a texture, bump map or cursor as an enlarged PNG picture\n"
    "texture   scales any PNG to 64x64 (area averaging) and writes it as a texture\n"
    "thumbnail scales any PNG to a quarter of its width and height (area averaging)\n";

constexpr std::string_view kCommands[] = {"makedata", "topng", "texture", "thumbnail"};

void MakeData(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  bsvtool::WriteBsv(dir / "rtmouse.bsv", bsvtool::MakeCursor());
  bsvtool::WriteBsv(dir / "raybump.bsv", bsvtool::MakeBumpMap());
  for (const auto& texture : bsvtool::ShippedTextures()) {
    bsvtool::WriteBsv(dir / (std::string(texture.name) + ".bsv"), texture.make());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // As in the program: an end signal removes a file half-made, and a write
  // past the file size limit fails with a message instead of a signal.
  platform::EndSignals::Watch();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "bsvtool " << RETRORAY_VERSION << '\n';
    return 0;
  }
  if (!args.empty() &&
      std::find(std::begin(kCommands), std::end(kCommands), args[0]) == std::end(kCommands)) {
    std::cerr << "bsvtool: unknown command \"" << platform::EscapedText(args[0])
              << "\" (see --help)\n";
    return 2;
  }
  try {
    if (args.size() == 2 && args[0] == "makedata") {
      MakeData(std::filesystem::path(args[1]));
      return 0;
    }
    if (args.size() == 3 && args[0] == "topng") {
      bsvtool::WritePng(std::filesystem::path(args[2]),
                        bsvtool::ToPicture(bsvtool::ReadBsv(std::filesystem::path(args[1]))));
      return 0;
    }
    if (args.size() == 3 && args[0] == "texture") {
      bsvtool::WriteBsv(std::filesystem::path(args[2]),
                        bsvtool::ToTexture(bsvtool::ReadPng(std::filesystem::path(args[1]))));
      return 0;
    }
    if (args.size() == 3 && args[0] == "thumbnail") {
      bsvtool::WritePng(std::filesystem::path(args[2]),
                        bsvtool::ToThumbnail(bsvtool::ReadPng(std::filesystem::path(args[1]))));
      return 0;
    }
  } catch (const bsvtool::NameError& e) {
    std::cerr << "bsvtool: " << platform::EscapedText(e.what()) << '\n';
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "bsvtool: " << platform::EscapedText(e.what()) << '\n';
    return 1;
  }
  std::cerr << kUsage;
  return 2;
}
