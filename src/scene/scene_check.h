// The scene checker: reads a scene text exactly as the reader does and says,
// line by line, what the reader would silently ignore, cut or read otherwise
// than it looks. The reader itself stays silent; the front ends print these.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/scene.h"
#include "scene/scene_text.h"

namespace scene {

struct SceneWarning {
  int line = 0;  // counted from 1, as an editor shows it
  std::string text;
};

// Whether a texture file (the name as the reader forms it, "marble.bsv") would
// be found when a render loads it.
using TextureFinder = std::function<bool(std::string_view fileName)>;

// What the checker may know beyond the text.
struct CheckContext {
  TextureFinder found;  // null: textures are not looked for
  // The texture names a render would find (shipped and beside the scene),
  // for a name that is not found: the nearest is named.
  std::vector<std::string> textureNames;
  // The camera of the picture, when it is known: a scene with nothing in its
  // view is said.
  std::optional<Camera> camera;
};

// The warnings for a scene text, in line order, at most one per line; those
// about the whole picture (no light, nothing in view) at line 0, first.
std::vector<SceneWarning> CheckSceneText(const SceneText& text, const CheckContext& context);
std::vector<SceneWarning> CheckSceneText(const SceneText& text, const TextureFinder& found);

// A scene file as the file layer reads it: its first 256 lines as they stand
// (at any length), and the number, from 1, of its last line past them that
// holds more than blanks (0 when there is none).
struct SceneFileLines {
  std::vector<std::string> lines;
  // Each line's length in the file, where known: the file layer keeps only
  // the start of a very long line.
  std::vector<std::size_t> lengths;
  int lastTextLine = 0;
};

// The warnings for a scene file: the lines cut at 80 characters and the lines
// past 256 that are not read, then CheckSceneText of the text a load makes of
// the file.
std::vector<SceneWarning> CheckSceneLines(const SceneFileLines& file, const CheckContext& context);
std::vector<SceneWarning> CheckSceneLines(const SceneFileLines& file, const TextureFinder& found);

// "FILE:LINE: warning: TEXT", as compilers print them; "FILE: warning: TEXT"
// for line 0, the whole text.
std::string FormatWarning(std::string_view file, const SceneWarning& warning);

}  // namespace scene
