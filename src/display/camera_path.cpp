// Camera paths: the keyframe reader, and the camera between two keys.
#include "display/camera_path.h"

#include <algorithm>
#include <cmath>

#include "platform/number_text.h"

namespace display {
namespace {

// In the order of the words on a line, so that kValueNames[k] names words[k] in ReadKey's
// messages.
constexpr const char* kValueNames[] = {"FRAME", "X", "Y", "Z", "XANG", "YANG"};

// The words are views into `line`, valid only as long as the text behind it. Taking '\r' as a
// blank lets files with CRLF line ends read the same.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // The character at i is not a blank here, so the word has at least one character and the loop
    // always moves on.
    const std::size_t end = line.find_first_of(" \t\r", i);
    const std::size_t stop = end == std::string_view::npos ? line.size() : end;
    words.push_back(line.substr(i, stop - i));
    i = stop;
  }
  return words;
}

// One line's key; an error message, or empty when the line is good.
std::string ReadKey(const std::vector<std::string_view>& words, CameraKey& key) {
  if (words.size() != 6) {
    return "a key is six values, FRAME X Y Z XANG YANG, not " + std::to_string(words.size());
  }
  const auto frame = platform::WholeNumber(words[0], 0, kMaxAnimationFrame);
  if (!frame) {
    return "FRAME needs a whole number from 0 to " + std::to_string(kMaxAnimationFrame) +
           ", not \"" + std::string(words[0]) + "\"";
  }
  key.frame = *frame;
  // The targets of words 1 to 5, in file order. A bad value returns with the key half filled, and
  // ReadCameraPath then drops it.
  double* const values[] = {&key.Xcam, &key.Ycam, &key.Zcam, &key.Xang, &key.Yang};
  for (std::size_t k = 1; k < 6; ++k) {
    const auto v = platform::CoordinateNumber(words[k]);
    if (!v) {
      return std::string(kValueNames[k]) + " needs a number from -32768 to 32767, not \"" +
             std::string(words[k]) + "\"";
    }
    *values[k - 1] = *v;
  }
  return {};
}

// b - a taken the shorter way round a full turn of 256, in (-128, 128].
double ShorterTurn(double a, double b) {
  // fmod keeps the sign of b - a and stays within a full turn, so one correction is enough. From
  // 250 to 10 it gives -240, which becomes 16: up through 256, not back down.
  double d = std::fmod(b - a, 256.0);  // exact
  if (d > 128) d -= 256;
  // Including -128 here sends a half turn upwards from either side: 0 to 128 and 128 to 0 both
  // give 128.
  if (d <= -128) d += 256;
  return d;
}

CameraPose PoseOfKey(const CameraKey& k) {
  return CameraPose{static_cast<float>(k.Xcam), static_cast<float>(k.Ycam),
                    static_cast<float>(k.Zcam), k.Xang, k.Yang};
}

}  // namespace

// Needs at least one key and strictly ascending frames, as ReadCameraPath ensures. Interpolated
// angles may leave 0..255, which CameraBasisOf reduces.
CameraPose CameraPath::PoseAt(int frame) const {
  // The first key after the frame; the frame lies from the key before it on.
  const auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                      [](int f, const CameraKey& k) { return f < k.frame; });
  if (after == keys.begin()) return PoseOfKey(keys.front());
  const CameraKey& a = *(after - 1);
  // The end test must come before `b` is read, since there is no key after the last one.
  if (after == keys.end() || a.frame == frame) return PoseOfKey(a);
  // Here a.frame < frame < b.frame, so the division below is never by 0. Frame 15 between keys 10
  // and 30 gives s = 0.25, and an angle going from 250 to 10 is then 250 + 16 * 0.25 = 254.
  const CameraKey& b = *after;
  // At a key's own frame s is 0 and the key's values come out as they stand.
  const double s = static_cast<double>(frame - a.frame) / static_cast<double>(b.frame - a.frame);
  const auto along = [s](double from, double to) { return from + (to - from) * s; };
  return CameraPose{
      static_cast<float>(along(a.Xcam, b.Xcam)), static_cast<float>(along(a.Ycam, b.Ycam)),
      static_cast<float>(along(a.Zcam, b.Zcam)), a.Xang + ShorterTurn(a.Xang, b.Xang) * s,
      a.Yang + ShorterTurn(a.Yang, b.Yang) * s};
}

CameraPathRead ReadCameraPath(std::string_view text, std::string_view fileName) {
  CameraPath path;
  int lineNumber = 0;
  // Captures lineNumber by reference, so each message carries the line being read at the time of
  // the call.
  const auto fail = [&](const std::string& message) {
    return CameraPathRead{
        std::nullopt, std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + message};
  };
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so the numbers match the file's own.
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Cut before the split into words, so a comment may touch the last value: "240#end" reads as
    // 240.
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    CameraKey key;
    if (std::string error = ReadKey(words, key); !error.empty()) return fail(error);
    // An equal frame is refused too: PoseAt's search and its division both rely on strictly
    // ascending frames.
    if (!path.keys.empty() && key.frame <= path.keys.back().frame) {
      return fail("frame " + std::to_string(key.frame) + " comes after frame " +
                  std::to_string(path.keys.back().frame) + ": the frames must ascend");
    }
    path.keys.push_back(key);
  }
  // A file of blanks and comments ends here; no single line is at fault, so the message has no
  // line number.
  if (path.keys.empty()) {
    return {std::nullopt,
            std::string(fileName) + ": no keyframes (one a line: FRAME X Y Z XANG YANG)"};
  }
  return {std::move(path), {}};
}

}  // namespace display
