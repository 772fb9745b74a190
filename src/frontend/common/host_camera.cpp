// Reading a start camera's five numbers.
#include "frontend/common/host_camera.h"

#include "platform/number_text.h"

namespace frontend {

// Turns five words into a HostCamera in two passes, the three position words first and then the
// two angles, and stops at the first word that does not read, with `error` set and no camera
// returned.
std::optional<HostCamera> ReadHostCamera(std::span<const std::string> words, std::string& error) {
  // The loops below index words[0] to words[4] without a further test, so any other count has to
  // end here.
  if (words.size() != 5) {
    error = "needs five numbers, X Y Z XANG YANG";
    return std::nullopt;
  }
  HostCamera camera;
  float* const position[] = {&camera.Xcam, &camera.Ycam, &camera.Zcam};
  constexpr const char* kPositionNames[] = {"X", "Y", "Z"};
  for (std::size_t k = 0; k < 3; ++k) {
    const std::optional<double> c = platform::CoordinateNumber(words[k]);
    if (!c) {
      error = std::string(kPositionNames[k]) + " needs a number from -32768 to 32767, not \"" +
              words[k] + "\"";
      return std::nullopt;
    }
    *position[k] = static_cast<float>(*c);
  }
  // The limits passed to WholeNumber are those of int16_t, so the narrowing cast loses nothing.
  std::int16_t* const angle[] = {&camera.Xang, &camera.Yang};
  constexpr const char* kAngleNames[] = {"XANG", "YANG"};
  for (std::size_t k = 0; k < 2; ++k) {
    const std::optional<int> a = platform::WholeNumber(words[3 + k], -32768, 32767);
    if (!a) {
      error = std::string(kAngleNames[k]) +
              " needs a whole number from -32768 to 32767 (256 is a full turn), not \"" +
              words[3 + k] + "\"";
      return std::nullopt;
    }
    *angle[k] = static_cast<std::int16_t>(*a);
  }
  return camera;
}

}  // namespace frontend
