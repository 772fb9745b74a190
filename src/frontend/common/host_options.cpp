// Reading the host options. A bad value ends the parse with one line that
// names the option and what it takes.
#include "frontend/common/host_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "display/display_state.h"

namespace frontend {
namespace {

constexpr int kMaxThreads = 1024;

// A whole decimal number from `low` to `high`, the whole text and nothing else.
std::optional<int> WholeNumber(std::string_view text, int low, int high) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size() || n < low || n > high) {
    return std::nullopt;
  }
  return n;
}

// The camera position takes what the editor's fields take, -32768..32767, but
// also a fraction or an exponent ("-2.5", "1e2"), rounded to a float.
std::optional<float> Coordinate(std::string_view text) {
  double value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;  // from_chars takes no plus sign
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc{} || end != last || !(value >= -32768.0 && value <= 32767.0)) {
    return std::nullopt;
  }
  return static_cast<float>(value);
}

// "WxH", each side from kMinPictureSide to kMaxPictureSide. A picture needs two
// columns: the camera spreads its rays from the left edge to the right one.
bool ReadSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto w = WholeNumber(text.substr(0, x), display::kMinPictureSide, display::kMaxPictureSide);
  const auto h =
      WholeNumber(text.substr(x + 1), display::kMinPictureSide, display::kMaxPictureSide);
  if (!w || !h) return false;
  width = *w;
  height = *h;
  return true;
}

std::string Range(int low, int high) {
  return "from " + std::to_string(low) + " to " + std::to_string(high);
}

}  // namespace

HostOptionsParse ParseHostOptions(const std::vector<std::string>& args) {
  HostOptions options;
  bool sizeGiven = false, samplesGiven = false;
  std::size_t i = 0;
  // The option's value, or an error when it is missing.
  const auto value = [&](const std::string& name, std::string& error) -> const std::string* {
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string error;
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.rfind("--", 0) != 0) break;  // the first word of the command tail
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--script" || arg == "--screenshot" || arg == "--dir" || arg == "--export") {
      const std::string* v = value(arg, error);
      if (!v) return {std::nullopt, error};
      if (v->empty()) return {std::nullopt, arg + " needs a value"};
      (arg == "--script"       ? options.script
       : arg == "--screenshot" ? options.screenshot
       : arg == "--dir"        ? options.dir
                               : options.exportFile) = *v;
    } else if (arg == "--threads") {
      const std::string* v = value(arg, error);
      if (!v) return {std::nullopt, error};
      const auto n = WholeNumber(*v, 1, kMaxThreads);
      if (!n) return {std::nullopt, "--threads needs a number " + Range(1, kMaxThreads)};
      options.threads = *n;
    } else if (arg == "--size") {
      const std::string* v = value(arg, error);
      if (!v) return {std::nullopt, error};
      if (!ReadSize(*v, options.exportWidth, options.exportHeight)) {
        return {std::nullopt, "--size needs WIDTHxHEIGHT, each " +
                                  Range(display::kMinPictureSide, display::kMaxPictureSide) +
                                  " (e.g. 1920x1440), not \"" + *v + "\""};
      }
      sizeGiven = true;
    } else if (arg == "--samples") {
      const std::string* v = value(arg, error);
      if (!v) return {std::nullopt, error};
      const auto n = WholeNumber(*v, 1, display::kMaxSamples);
      if (!n) {
        return {std::nullopt, "--samples needs a number " + Range(1, display::kMaxSamples) +
                                  " (N gives NxN rays per pixel), not \"" + *v + "\""};
      }
      options.samples = *n;
      samplesGiven = true;
    } else if (arg == "--camera") {
      if (i + 5 >= args.size())
        return {std::nullopt, "--camera needs five values: X Y Z XANG YANG"};
      scene::Camera camera;
      float* const position[] = {&camera.Xcam, &camera.Ycam, &camera.Zcam};
      constexpr const char* kPositionNames[] = {"X", "Y", "Z"};
      for (int k = 0; k < 3; ++k) {
        const std::string& text = args[i + 1 + static_cast<std::size_t>(k)];
        const auto c = Coordinate(text);
        if (!c) {
          return {std::nullopt, std::string("--camera: ") + kPositionNames[k] +
                                    " needs a number from -32768 to 32767, not \"" + text + "\""};
        }
        *position[k] = *c;
      }
      std::int16_t* const angle[] = {&camera.Xang, &camera.Yang};
      constexpr const char* kAngleNames[] = {"XANG", "YANG"};
      for (int k = 0; k < 2; ++k) {
        const std::string& text = args[i + 4 + static_cast<std::size_t>(k)];
        const auto a = WholeNumber(text, -32768, 32767);
        if (!a) {
          return {std::nullopt, std::string("--camera: ") + kAngleNames[k] +
                                    " needs a whole number from -32768 to 32767 (256 is a full "
                                    "turn), not \"" +
                                    text + "\""};
        }
        *angle[k] = static_cast<std::int16_t>(*a);
      }
      options.camera = camera;
      i += 5;
    } else {
      return {std::nullopt, "unknown option " + arg + " (see --help)"};
    }
  }
  for (; i < args.size(); ++i) {
    options.arguments.push_back(args[i]);
    if (!options.commandTail.empty()) options.commandTail += ' ';
    options.commandTail += args[i];
  }
  if ((sizeGiven || samplesGiven) && !options.exportFile) {
    return {std::nullopt, std::string(sizeGiven ? "--size" : "--samples") + " needs --export"};
  }
  if (options.check && options.arguments.empty()) {
    return {std::nullopt, "--check needs at least one scene file"};
  }
  if (options.check && options.exportFile) {
    return {std::nullopt, "--check and --export do not go together"};
  }
  if (options.exportFile && (options.script || options.screenshot)) {
    return {std::nullopt,
            "--export renders without the emulated screen: no --script or --screenshot"};
  }
  return {std::move(options), {}};
}

std::string HostUsage() {
  return "usage: retroray [host options] [scene file] [nogui]\n"
         "       retroray --export FILE.png [--size WxH] [--samples N] [host options] scene file\n"
         "       retroray --check [--dir DIR] FILE...\n"
         "\n"
         "Without nogui the scene editor starts; with nogui the scene is rendered\n"
         "in 640x480 high colour and the program ends after a key.\n"
         "\n"
         "host options:\n"
         "  --headless         no window; input comes from --script\n"
         "  --script FILE      feed this input script (also with a window)\n"
         "  --screenshot FILE  when the script has run out and the program waits\n"
         "                     for input, save the screen as PNG and end\n"
         "  --dir DIR          run as if started in DIR (the DOS current directory)\n"
         "  --threads N        threads the renderers may use (default: all cores)\n"
         "  --camera X Y Z XANG YANG\n"
         "                     the camera to start with (default 0 0 0 0 0); angles\n"
         "                     in 1/256 of a turn, e.g. --camera 0 6 -4 16 0\n"
         "  --export FILE.png  render the scene into a PNG at any size and end,\n"
         "                     e.g. --export big.png --size 1920x1440 --samples 4\n"
         "  --size WxH         the exported picture's size (default 640x480, at most\n"
         "                     16384 on a side)\n"
         "  --samples N        NxN rays per pixel of the export, averaged (default 1)\n"
         "  --check            report what the scene reader would ignore or misread in\n"
         "                     each FILE and end (status 0 clean, 1 warnings, 2 a file\n"
         "                     that cannot be read), e.g. --check scenes/*.scn\n"
         "  --quiet            no scene warnings and no progress line\n"
         "  --help, --version  this text; the version\n";
}

}  // namespace frontend
