// Reading the host options. Each option is one row of kOptions: its name, the
// values it takes, the option it is only for, its line in --help, and how it
// sets its field. A bad value ends the parse with one line that names the
// option and what it takes.
#include "frontend/common/host_options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>

#include "frontend/common/frame_output.h"
#include "platform/number_text.h"

namespace frontend {
namespace {

// Turns the command line into a HostOptions, or into one error line and no options.
// ParseHostOptions walks the words once from left to right: a dashed word is looked up in
// kOptions, its row tells how many values to take, and the row's setter checks them and writes to
// the one HostOptions being filled. Other words collect as the program's arguments. Rules between
// options run after the walk, so they hold whatever order the options came in. HostUsage prints
// from the same table, which keeps the help in step with what the parser accepts.
constexpr int kMaxThreads = 1024;
// Like kMaxThreads, this is both the limit tested and the one printed in the error, so the two
// cannot drift apart.
constexpr int kMaxFps = 1000;

// The camera position takes what the editor's fields take, -32768..32767, but
// also a fraction or an exponent ("-2.5", "1e2"), rounded to a float.
std::optional<float> Coordinate(std::string_view text) {
  const auto value = platform::CoordinateNumber(text);
  if (!value) return std::nullopt;
  return static_cast<float>(*value);
}

// "WxH", each side from kMinPictureSide to kMaxPictureSide. A picture needs two
// columns: the camera spreads its rays from the left edge to the right one.
bool ReadSize(std::string_view text, int& width, int& height) {
  // The first 'x' splits the text, so "1920x1440" gives "1920" and "1440". Only the small letter
  // counts: "1920X1440" is refused.
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto w = platform::WholeNumber(text.substr(0, x), kMinPictureSide, kMaxPictureSide);
  const auto h = platform::WholeNumber(text.substr(x + 1), kMinPictureSide, kMaxPictureSide);
  // Both sides must read before either is stored, so a refused size leaves width and height as
  // they were.
  if (!w || !h) return false;
  width = *w;
  height = *h;
  return true;
}

// "A-B" or "A": frames A to B of the animation, A no later than B.
bool ReadFrames(std::string_view text, std::array<int, 2>& frames) {
  // Without a dash `dash` is npos: the first substr then takes the whole text and `last` copies
  // `first`, so "7" means frames 7 to 7.
  const std::size_t dash = text.find('-');
  const auto first = platform::WholeNumber(text.substr(0, dash), 0, kMaxFrameNumber);
  const auto last = dash == std::string_view::npos
                        ? first
                        : platform::WholeNumber(text.substr(dash + 1), 0, kMaxFrameNumber);
  // Equal ends pass, as one frame is a valid range; "9-3" is refused here.
  if (!first || !last || *first > *last) return false;
  frames = {*first, *last};
  return true;
}

std::string Range(int low, int high) {
  return "from " + std::to_string(low) + " to " + std::to_string(high);
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

// An option's values, as many as its row names.
using Values = std::span<const std::string>;

// Sets the option's field from its values: empty when they are good, else the
// line that says what the option takes.
using Setter = std::string (*)(HostOptions&, Values);

// A row holds only views of string literals and a plain function pointer, so the table can be
// constexpr, and a setter written as a lambda must not capture anything. `values` does double
// duty: --help prints it and ValueCount counts its words to learn how many arguments to take.
struct Option {
  std::string_view name;       // "--dir"
  std::string_view shortName;  // "-h", or empty
  std::string_view values;     // as --help names them, one word a value; empty for none
  std::string_view needs;      // the option this one only works with, or empty
  std::string_view help;       // --help's text, its lines separated by '\n'
  Setter set;
};

// Shared by the options that take a path. It does not look at the file system, only at whether
// there is any text.
std::string SetPath(std::optional<std::filesystem::path>& field, std::string_view name,
                    const std::string& value) {
  // An empty value can come from "--dir=" or from an empty word after "--dir"; both end here
  // instead of setting an empty path.
  if (value.empty()) return std::string(name) + " needs a value";
  field = value;
  return {};
}

// Reads the three words into a local point and sets o.lookAt only when all of them are good.
// Indexing v[0] to v[2] relies on the row's "X Y Z", which makes the parser pass exactly three
// values.
std::string SetLookAt(HostOptions& o, Values v) {
  std::array<double, 3> point{};
  constexpr const char* kNames[] = {"X", "Y", "Z"};
  for (std::size_t k = 0; k < 3; ++k) {
    const auto c = Coordinate(v[k]);
    if (!c) {
      return std::string("--look-at: ") + kNames[k] + " needs a number from -32768 to 32767, not " +
             Quoted(v[k]);
    }
    // Coordinate has already rounded to a float, so the double stored here carries float
    // precision.
    point[k] = *c;
  }
  o.lookAt = point;
  return {};
}

std::string SetCamera(HostOptions& o, Values v) {
  std::string error;
  // The row names five values, so the count test in ReadHostCamera is met and an error here is
  // about a single word. The prefix below makes it read "--camera: X needs a number ...".
  const std::optional<HostCamera> camera = ReadHostCamera(v, error);
  if (!camera) return "--camera: " + error;
  o.camera = camera;
  return {};
}

// Every host option, in the order --help lists them.
constexpr Option kOptions[] = {
    {"--headless", "", "", "", "no window; input comes from --script",
     [](HostOptions& o, Values) {
       o.headless = true;
       // Spelled out as std::string() because the lambda has no declared return type, and a bare
       // {} gives nothing to deduce one from.
       return std::string();
     }},
    {"--script", "", "FILE", "", "feed this input script (also with a window)",
     [](HostOptions& o, Values v) { return SetPath(o.script, "--script", v[0]); }},
    {"--screenshot", "", "FILE", "",
     "when the script has run out and the program waits\n"
     "for input, save the screen as PNG; headless, then end",
     [](HostOptions& o, Values v) { return SetPath(o.screenshot, "--screenshot", v[0]); }},
    {"--dir", "", "DIR", "", "run as if started in DIR (the DOS current directory)",
     [](HostOptions& o, Values v) { return SetPath(o.dir, "--dir", v[0]); }},
    {"--threads", "", "N", "", "threads the renderers may use (default: all cores)",
     [](HostOptions& o, Values v) {
       const auto n = platform::WholeNumber(v[0], 1, kMaxThreads);
       if (!n) return "--threads needs a number " + Range(1, kMaxThreads);
       o.threads = *n;
       return std::string();
     }},
    {"--camera", "", "X Y Z XANG YANG", "",
     "the camera to start with (default 0 0 0 0 0); angles\n"
     "in 1/256 of a turn, e.g. --camera 0 6 -4 16 0",
     SetCamera},
    {"--export", "", "FILE.png", "",
     "render the scene into a PNG at any size and end,\n"
     "e.g. --export big.png --size 1920x1440 --samples 4",
     [](HostOptions& o, Values v) { return SetPath(o.exportFile, "--export", v[0]); }},
    {"--size", "", "WxH", "--export",
     "the exported picture's size (default 640x480, at most\n"
     "16384 on a side; 90 degrees across, the height follows)",
     [](HostOptions& o, Values v) {
       // ReadSize writes straight into the two fields, which is fine because it touches them only
       // on success.
       if (ReadSize(v[0], o.exportWidth, o.exportHeight)) return std::string();
       return "--size needs WIDTHxHEIGHT, each " + Range(kMinPictureSide, kMaxPictureSide) +
              " (e.g. 1920x1440), not " + Quoted(v[0]);
     }},
    {"--samples", "", "N", "--export", "NxN rays per pixel of the export, averaged (default 1)",
     [](HostOptions& o, Values v) {
       // N is one side of the grid of rays, so the cost grows with its square: 4 asks for 16 rays
       // per pixel.
       const auto n = platform::WholeNumber(v[0], 1, kMaxSamples);
       if (!n) {
         return "--samples needs a number " + Range(1, kMaxSamples) +
                " (N gives NxN rays per pixel), not " + Quoted(v[0]);
       }
       o.samples = *n;
       return std::string();
     }},
    {"--depth", "", "16|24|48", "--export",
     "bits a pixel of the export: 16 the screen's high colour\n"
     "(default), 24 or 48 the tracer's smooth colour",
     [](HostOptions& o, Values v) {
       // The value is compared as text, not as a number, so only the plain spelling matches: "24"
       // is taken and "024" is not.
       for (const int depth : kPictureDepths) {
         if (v[0] == std::to_string(depth)) {
           o.depth = depth;
           return std::string();
         }
       }
       return "--depth needs 16, 24 or 48 bits a pixel, not " + Quoted(v[0]);
     }},
    {"--path", "", "FILE", "",
     "animate the camera along the keyframes in FILE, one a\n"
     "line: FRAME X Y Z XANG YANG (# starts a comment)",
     [](HostOptions& o, Values v) { return SetPath(o.path, "--path", v[0]); }},
    {"--turntable", "", "N", "",
     "animate N frames of one full turn about the scene's\n"
     "middle, at the start camera's height and distance",
     [](HostOptions& o, Values v) {
       // Frames are numbered from 0, so a turn of N frames ends at frame N - 1. The limit is
       // therefore one more than the largest frame number.
       const auto n = platform::WholeNumber(v[0], 1, kMaxFrameNumber + 1);
       if (!n) {
         return "--turntable needs a number of frames " + Range(1, kMaxFrameNumber + 1) + ", not " +
                Quoted(v[0]);
       }
       o.turntable = *n;
       return std::string();
     }},
    {"--look-at", "", "X Y Z", "",
     "look at this point: the turntable's centre, or the\n"
     "still camera's angles worked out towards it",
     SetLookAt},
    {"--frames", "", "A-B", "", "only frames A to B of the animation (numbered from 0)",
     [](HostOptions& o, Values v) {
       std::array<int, 2> frames{};
       if (!ReadFrames(v[0], frames)) {
         return "--frames needs FIRST-LAST, frame numbers " + Range(0, kMaxFrameNumber) +
                " with FIRST no later than LAST (e.g. 0-99), not " + Quoted(v[0]);
       }
       o.frames = frames;
       return std::string();
     }},
    {"--fps", "", "N", "",
     "frames a second of a .webp or video (default 24); an\n"
     "animation exports to a %d pattern of PNG frames\n"
     "(frames/f-%04d.png), NAME.webp (lossless, animated),\n"
     "or NAME.mp4 / NAME.webm (made by ffmpeg)",
     [](HostOptions& o, Values v) {
       const auto n = platform::WholeNumber(v[0], 1, kMaxFps);
       if (!n) {
         return "--fps needs a number of frames a second " + Range(1, kMaxFps) + ", not " +
                Quoted(v[0]);
       }
       o.fps = *n;
       return std::string();
     }},
    {"--check", "", "", "",
     "report what the scene reader would ignore or misread in\n"
     "each FILE and end (status 0 clean, 1 warnings, 2 a file\n"
     "not there, unreadable or with a character DOS refuses\n"
     "in a name), e.g. --check scenes/*.scn",
     [](HostOptions& o, Values) {
       // The files to check are not values of this option. They arrive as plain words in
       // `arguments`, and CheckTogether insists on at least one.
       o.check = true;
       return std::string();
     }},
    {"--quiet", "", "", "", "no scene warnings and no progress line",
     [](HostOptions& o, Values) {
       o.quiet = true;
       return std::string();
     }},
    {"--help", "-h", "", "", "this text",
     [](HostOptions& o, Values) {
       // Only a flag: parsing goes on, so a bad option elsewhere on the line still gives its error
       // instead of the help.
       o.help = true;
       return std::string();
     }},
    {"--version", "-V", "", "", "the version",
     [](HostOptions& o, Values) {
       o.version = true;
       return std::string();
     }},
};

// Counts the words in the row's `values` by their first letters. "X Y Z" gives 3, "16|24|48" has
// no space and gives 1, and an empty text gives 0.
std::size_t ValueCount(const Option& option) {
  std::size_t n = 0;
  bool inWord = false;
  for (const char c : option.values) {
    if (c != ' ' && !inWord) ++n;
    inWord = c != ' ';
  }
  return n;
}

// The result points into kOptions, which lives as long as the program, so the parser can keep it.
// The test for an empty shortName stops an empty word from matching each row that has no short
// form.
const Option* FindOption(std::string_view word) {
  for (const Option& option : kOptions) {
    if (word == option.name || (!option.shortName.empty() && word == option.shortName)) {
      return &option;
    }
  }
  return nullptr;
}

// A word that starts with "-" and is no option: the nearest option's name
// when the word looks like a slip of it.
std::string UnknownOption(std::string_view word, ClosestWordFinder closest) {
  // Sized from the table, so a new row is offered as a suggestion without a change here.
  std::array<std::string_view, std::size(kOptions)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kOptions[i].name;
  // `closest` may be null. That and an empty answer both lead to the "(see --help)" ending.
  const std::string_view close = closest ? closest(word, names) : std::string_view();
  return "unknown option " + std::string(word) +
         (close.empty() ? " (see --help)" : " (did you mean " + std::string(close) + "?)");
}

// Words the error for too few values: "--dir needs a value", or "--camera needs five values: X Y Z
// XANG YANG". The names are listed only when there are several. The empty entry for zero goes
// unused, because an option without values cannot run short.
std::string NeedsValues(const Option& option) {
  constexpr std::string_view kCounts[] = {
      "", "a value", "two values", "three values", "four values", "five values"};
  const std::size_t n = ValueCount(option);
  const std::string count =
      n < std::size(kCounts) ? std::string(kCounts[n]) : std::to_string(n) + " values";
  return std::string(option.name) + " needs " + count +
         (n > 1 ? ": " + std::string(option.values) : "");
}

// The animation's options against each other and the export's name; an
// error message, or empty.
std::string CheckAnimation(const HostOptions& o) {
  // Without an animation, --look-at is still allowed, as it then aims the still camera; --frames,
  // --fps and an animation's file name are not.
  const bool animation = o.path || o.turntable;
  if (o.path && o.turntable) return "--path and --turntable do not go together";
  if (o.path && o.lookAt) return "--look-at does not go with --path: its keys give the angles";
  if (!animation) {
    if (o.frames) return "--frames needs --path or --turntable";
    if (o.fps) return "--fps needs --path or --turntable";
    if (o.exportFile && KindOfExport(*o.exportFile) != ExportKind::kPicture) {
      return "--export " + o.exportFile->string() +
             " is an animation: it needs --path or --turntable";
    }
    return {};
  }
  // Both being set was refused above, so exactly one of the two names fits.
  const std::string option = o.path ? "--path" : "--turntable";
  if (!o.exportFile) {
    return option +
           " needs --export: a %d pattern for PNG frames (frames/f-%04d.png), "
           "NAME.webp, NAME.mp4 or NAME.webm";
  }
  std::string error;
  switch (KindOfExport(*o.exportFile)) {
    case ExportKind::kPicture:
      return "--export " + o.exportFile->string() +
             " is one picture: an animation needs a %d pattern for PNG frames "
             "(frames/f-%04d.png), NAME.webp, NAME.mp4 or NAME.webm";
    case ExportKind::kFrames:
      // The pattern is read here only to test it and is then dropped. A bad name so fails during
      // the parse, before any frame is rendered.
      if (!FramePattern::Read(o.exportFile->string(), error)) return error;
      if (o.fps) return "--fps is for NAME.webp, NAME.mp4 and NAME.webm, not for PNG frames";
      return {};
    case ExportKind::kWebp:
      if (o.exportWidth > kMaxWebpSide || o.exportHeight > kMaxWebpSide) {
        return "--size: a WebP picture is at most " + std::to_string(kMaxWebpSide) +
               " pixels on a side";
      }
      // A WebP that passes its size limit must also meet the depth rule it shares with video.
      [[fallthrough]];
    case ExportKind::kVideo:
      if (o.depth == 48) {
        return "--depth 48 is for PNG frames: a WebP or a video has 8 bits a channel (16 or 24)";
      }
      return {};
  }
  return {};
}

// The rules between options that no single row can say.
std::string CheckTogether(const HostOptions& options) {
  // The order decides which message is shown when several rules are broken, since the first one
  // found is returned.
  if (options.check && options.arguments.empty()) return "--check needs at least one scene file";
  if (options.check && options.exportFile) return "--check and --export do not go together";
  if (options.exportFile && (options.script || options.screenshot)) {
    return "--export renders without the emulated screen: no --script or --screenshot";
  }
  return CheckAnimation(options);
}

}  // namespace

// Setters run as their words are met, so when an option that takes a value is repeated, the later
// value replaces the earlier one. `options` is handed out only if everything passes; each failure
// returns nullopt with its message.
HostOptionsParse ParseHostOptions(const std::vector<std::string>& args, ClosestWordFinder closest) {
  HostOptions options;
  std::vector<const Option*> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The "--" itself is dropped, and the words after it are copied unread, even those that look
    // like options.
    if (arg == "--") {
      options.arguments.insert(options.arguments.end(), args.begin() + static_cast<long>(i) + 1,
                               args.end());
      break;
    }
    // A lone "-" is a word like any other.
    if (arg.size() < 2 || arg[0] != '-') {
      options.arguments.push_back(arg);
      continue;
    }
    // "--dir=scenes" is "--dir scenes".
    const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    // With npos the substr keeps the whole word. The view stays valid because `arg` refers into
    // `args`, which does not change.
    const std::string_view word = std::string_view(arg).substr(0, equals);
    const Option* option = FindOption(word);
    if (!option) return {std::nullopt, UnknownOption(word, closest)};
    const std::size_t count = ValueCount(*option);
    std::vector<std::string> values;
    if (equals != std::string::npos) {
      // The "=" form carries a single value, so "--camera=0" and "--quiet=1" are both refused,
      // each with its own reason.
      if (count != 1) {
        return {std::nullopt,
                std::string(option->name) +
                    (count == 0 ? " takes no value" : " takes its values as separate words")};
      }
      values.push_back(arg.substr(equals + 1));
    } else {
      // i is less than args.size(), so the subtraction cannot wrap. The words that follow are
      // taken as they are, dash or not: this lets "-4" through as a coordinate, but also makes
      // "--dir --quiet" name a directory "--quiet".
      if (args.size() - i - 1 < count) return {std::nullopt, NeedsValues(*option)};
      values.assign(args.begin() + static_cast<long>(i) + 1,
                    args.begin() + static_cast<long>(i + 1 + count));
      // Moves to the last value, and the loop's ++i then steps past it. For "--camera 0 6 -4 16 0"
      // at i = 0, i becomes 5 and the next word read is 6.
      i += count;
    }
    std::string error = option->set(options, values);
    if (!error.empty()) return {std::nullopt, std::move(error)};
    given.push_back(option);
  }
  // Checked only after all words are read, so "--size 800x600 --export a.png" works as well as the
  // other order.
  for (const Option* option : given) {
    if (option->needs.empty()) continue;
    const bool found = std::any_of(given.begin(), given.end(), [&](const Option* other) {
      return other->name == option->needs;
    });
    if (!found) {
      return {std::nullopt, std::string(option->name) + " needs " + std::string(option->needs)};
    }
  }
  for (std::size_t i = 0; i < options.arguments.size(); ++i) {
    // A space goes between words but not before the first, so "a.scn" and "nogui" join to "a.scn
    // nogui".
    if (i > 0) options.commandTail += ' ';
    options.commandTail += options.arguments[i];
  }
  // Runs last because it needs the finished fields and arguments.
  if (std::string error = CheckTogether(options); !error.empty()) {
    return {std::nullopt, std::move(error)};
  }
  return {std::move(options), {}};
}

// Lays out each row as a label padded to a fixed column, then its help text with later lines
// indented to the same column.
std::string HostUsage() {
  std::string text =
      "usage: retroray [host options] [scene file] [nogui]\n"
      "       retroray --export FILE.png [--size WxH] [--samples N] [--depth 16|24|48]\n"
      "                [host options] scene file\n"
      "       retroray --export FRAMES|FILE.webp|FILE.mp4 (--path FILE | --turntable N)\n"
      "                [--fps N] [--frames A-B] [host options] scene file\n"
      "       retroray --check [--dir DIR] FILE...\n"
      "\n"
      "Without nogui the scene editor starts; with nogui the scene is rendered\n"
      "in 640x480 high colour and the program ends after a key. The scene file\n"
      "may be a path (scenes/showcase.scn): the program then runs in its folder.\n"
      "Host options may stand anywhere; after \"--\" every word is the program's.\n"
      "\n"
      "host options:\n";
  constexpr std::size_t kHelpColumn = 21;
  for (const Option& option : kOptions) {
    std::string label = "  ";
    if (!option.shortName.empty()) {
      label += option.shortName;
      label += ", ";
    }
    label += option.name;
    if (!option.values.empty()) {
      label += ' ';
      label += option.values;
    }
    text += label;
    // Keeps at least two spaces between label and help. "  --screenshot FILE" has 19 characters
    // and is padded with 2; a label of 20 or more, such as --camera's with 26, gets a line of its
    // own and the help starts below it.
    if (label.size() + 1 < kHelpColumn) {
      text.append(kHelpColumn - label.size(), ' ');
    } else {
      text += '\n';
      text.append(kHelpColumn, ' ');
    }
    for (const char c : option.help) {
      text += c;
      // Only line breaks inside the help are indented. The texts do not end in '\n'; the one that
      // closes the row is added after the loop.
      if (c == '\n') text.append(kHelpColumn, ' ');
    }
    text += '\n';
  }
  return text;
}

}  // namespace frontend
