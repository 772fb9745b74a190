// The fuzz targets as plain functions: libFuzzer's entry calls one of them,
// and the corpus test runs every stored input through its target. Each returns
// 0; a failed check throws fuzz::CheckFailed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Bytes as the scene text (a line feed ends a line), built and traced.
int FuzzSceneText(const std::uint8_t* data, std::size_t size);
// Bytes as a .bsv file read as a texture, the bump map and the cursor, then
// used: a textured, bumped scene traced and the cursor drawn.
int FuzzImageFile(const std::uint8_t* data, std::size_t size);
// Bytes as a scene file loaded from the host file layer, saved and loaded back.
int FuzzSceneFile(const std::uint8_t* data, std::size_t size);
// A scene text and then key and mouse events, through the editor.
int FuzzEditor(const std::uint8_t* data, std::size_t size);
// Bytes as an input script for the headless front end, parsed and replayed.
int FuzzInputScript(const std::uint8_t* data, std::size_t size);
// Bytes as a PNG for bsvtool's texture conversion, and as a .bsv for its
// pictures.
int FuzzBsvtool(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
