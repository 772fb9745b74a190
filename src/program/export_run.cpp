// The export run: the start-up steps a picture needs (the camera, the angle
// tables, the bump map, the scene named on the command line), then the picture
// traced straight into rows as the host fetches them, without any screen mode.
#include <algorithm>
#include <vector>

#include "display/picture_export.h"
#include "display/render.h"
#include "platform/program_end.h"
#include "program/startup.h"
#include "scene/image_file.h"
#include "scene/scene_load.h"

namespace program {

void BuildPictureScene(program::ProgramState& state) {
  state.camera = state.startCamera;
  tables::BuildAngleTables(state.tables);
  scene::LoadImageFile(state.machine.files, "raybump.bsv", scene::ImageBytes(state.bumpMap));
  scene::LoadScene(state.machine.files, state.sceneText, state.sceneFileName,
                   ReadCommandTail(state.commandTail).sceneFileName);
  display::BuildSceneFromText(state);
}

PictureRowSource RowsOf(const display::PictureRows& picture) {
  return [&picture](int first, int count, std::uint8_t* out) {
    const std::size_t rowBytes = picture.RowBytes();
    for (int r = 0; r < count; ++r) {
      picture.Row(first + r, std::span(out + rowBytes * static_cast<std::size_t>(r), rowBytes));
    }
  };
}

int RunExport(program::ProgramState& state, const PictureRequest& request,
              const PictureTaker& take) {
  try {
    BuildPictureScene(state);
    const display::PictureRows picture(
        tracer::TraceInputs{state.scene, state.tables, state.bumpMap}, state.tables, state.camera,
        request.width, request.height, request.samples, request.depth);
    std::vector<double> shares;  // measured when first asked for
    const PictureWorkDone workDone = [&](int rows) {
      if (shares.empty()) shares = picture.WorkShares();
      return rows <= 0 ? 0.0
                       : shares[static_cast<std::size_t>(std::min(rows, picture.Height()) - 1)];
    };
    return take(RowsOf(picture), workDone) ? 0 : 2;
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace program
