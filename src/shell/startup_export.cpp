// The export run: the start-up steps a picture needs (the camera, the angle
// tables, the bump map, the scene named on the command line), then the picture
// traced straight into rows for the host, without any screen mode.
#include "display/picture_export.h"
#include "platform/program_end.h"
#include "scene/image_file.h"
#include "scene/scene_load.h"
#include "scene/scene_reader.h"
#include "shell/startup.h"

namespace shell {

int RunExport(ProgramState& state, const PictureRequest& request, const PictureRowSink& sink) {
  try {
    state.camera = state.startCamera;
    BuildAngleTables(state.tables);
    scene::LoadImageFile(state.machine.files, "raybump.bsv", scene::ImageBytes(state.bumpMap));
    scene::LoadScene(state, ReadCommandTail(state.commandTail).sceneFileName);
    scene::BuildScene(state);
    const display::PictureRows picture(
        tracer::TraceInputs{state.scene, state.tables, state.bumpMap}, state.tables, state.camera,
        request.width, request.height, request.samples);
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

}  // namespace shell
