// The export run: the start-up steps a picture needs (the camera, the angle
// tables, the bump map, the scene named on the command line), then the picture
// traced straight into rows for the host, without any screen mode.
#include "display/picture_export.h"
#include "display/render.h"
#include "platform/program_end.h"
#include "program/startup.h"
#include "scene/image_file.h"
#include "scene/scene_load.h"

namespace program {

int RunExport(program::ProgramState& state, const PictureRequest& request,
              const PictureRowSink& sink) {
  try {
    state.camera = state.startCamera;
    tables::BuildAngleTables(state.tables);
    scene::LoadImageFile(state.machine.files, "raybump.bsv", scene::ImageBytes(state.bumpMap));
    scene::LoadScene(state.machine.files, state.sceneText, state.sceneFileName,
                     ReadCommandTail(state.commandTail).sceneFileName);
    display::BuildSceneFromText(state);
    const display::PictureRows picture(
        tracer::TraceInputs{state.scene, state.tables, state.bumpMap}, state.tables, state.camera,
        request.width, request.height, request.samples, request.depth);
    bool delivered = true;
    display::RenderPictureRows(picture, state.threads,
                               [&](int y, std::span<const std::uint8_t> rgb) {
                                 delivered = sink(y, rgb);
                                 return delivered;
                               });
    return delivered ? 0 : 2;
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace program
