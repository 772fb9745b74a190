// Reading the host options.
#include "frontend/common/host_options.h"

#include <charconv>

namespace frontend {
namespace {

constexpr int kMaxThreads = 1024;

}  // namespace

HostOptionsParse ParseHostOptions(const std::vector<std::string>& args) {
  HostOptions options;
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
    } else if (arg == "--script" || arg == "--screenshot" || arg == "--dir") {
      const std::string* v = value(arg, error);
      if (!v) return {std::nullopt, error};
      if (v->empty()) return {std::nullopt, arg + " needs a value"};
      (arg == "--script"       ? options.script
       : arg == "--screenshot" ? options.screenshot
                               : options.dir) = *v;
    } else if (arg == "--threads") {
      const std::string* v = value(arg, error);
      if (!v) return {std::nullopt, error};
      int n = 0;
      const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
      if (ec != std::errc{} || end != v->data() + v->size() || n < 1 || n > kMaxThreads) {
        return {std::nullopt, "--threads needs a number from 1 to " + std::to_string(kMaxThreads)};
      }
      options.threads = n;
    } else {
      return {std::nullopt, "unknown option " + arg + " (see --help)"};
    }
  }
  for (; i < args.size(); ++i) {
    if (!options.commandTail.empty()) options.commandTail += ' ';
    options.commandTail += args[i];
  }
  return {std::move(options), {}};
}

std::string HostUsage() {
  return "usage: retroray [host options] [scene file] [nogui]\n"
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
         "  --help, --version  this text; the version\n";
}

}  // namespace frontend
