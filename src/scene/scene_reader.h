// The scene text reader: SceneText in, the object tables and textures out.
#pragma once

#include <string>

#include "platform/dos_files.h"
#include "scene/scene.h"
#include "scene/scene_text.h"

namespace scene {

// A line as the reader looks at it: blanks removed from both ends, A-Z lower-cased.
std::string NormalizeLine(std::string_view line);

// Counts the objects of every kind and the distinct texture names.
ObjectCounts CountObjects(const SceneText& text);

// Re-creates, zeroed, every table whose count is not 0; the others are kept.
void CreateTables(Scene& scene);

// Fills the tables sized by scene.counts and loads every texture a block names.
void ParseScene(const SceneText& text, Scene& scene, platform::DosFiles& files);

// CountObjects, CreateTables, ParseScene.
void BuildScene(const SceneText& text, Scene& scene, platform::DosFiles& files);

}  // namespace scene
