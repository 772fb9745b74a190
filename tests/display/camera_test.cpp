// Camera rays: the corners of the screen as the passes reach them by adding
// up their steps, the two angles, and angles outside one turn.
#include "display/camera.h"

#include <gtest/gtest.h>

#include "display/render.h"
#include "display_machine.h"

namespace {

using display::CameraBasis;
using display::CameraRayDirection;
using tracer::Vec3;

display::ScreenSize VesaScreen() { return display::ScreenSize{640, 480, 639, 479}; }

void ExpectNear(Vec3 got, Vec3 want, float tolerance, const char* what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

CameraBasis BasisFor(const tables::LookupTables& tables, std::int16_t xang, std::int16_t yang) {
  scene::Camera camera;
  camera.Xang = xang;
  camera.Yang = yang;
  return display::LookUpCameraBasis(tables, camera);
}

TEST(Camera, TopLeftRayOfTheScreenIsExact) {
  display_test::DisplayMachine t;
  const display::PassSteps steps = display::PassStepsFor(VesaScreen(), 1);
  const Vec3 d = CameraRayDirection(BasisFor(t.state.tables, 0, 0), steps.u0, steps.v0);
  EXPECT_EQ(d.x, -1.0f);
  EXPECT_EQ(d.y, 479.0f / 639.0f);
  EXPECT_EQ(d.z, 1.0f);
}

TEST(Camera, BottomRightRayIsReachedByTheAccumulatedSteps) {
  display_test::DisplayMachine t;
  const display::PassSteps steps = display::PassStepsFor(VesaScreen(), 1);
  float u = steps.u0;
  for (int x = 0; x < 639; ++x) u += steps.du;
  float v = steps.v0;
  for (int y = 0; y < 479; ++y) v += steps.dv;
  const Vec3 d = CameraRayDirection(BasisFor(t.state.tables, 0, 0), u, v);
  // 639 and 479 single-precision additions drift by a few units in the
  // fourth decimal at most.
  ExpectNear(d, Vec3{1, -479.0f / 639.0f, 1}, 1e-4f, "pixel (639, 479)");
}

TEST(Camera, StepsOfACoarsePassAreTheBlockSizeTimesThePixelStep) {
  const display::PassSteps fine = display::PassStepsFor(VesaScreen(), 1);
  const display::PassSteps coarse = display::PassStepsFor(VesaScreen(), 32);
  EXPECT_FLOAT_EQ(coarse.du, 32 * fine.du);
  EXPECT_FLOAT_EQ(coarse.dv, 32 * fine.dv);
  EXPECT_FLOAT_EQ(fine.dv, -fine.du);
  EXPECT_EQ(coarse.v0, fine.v0);
}

TEST(Camera, AnglesTiltDownAndTurnLeft) {
  display_test::DisplayMachine t;
  const float tol = 1e-6f;
  ExpectNear(CameraRayDirection(BasisFor(t.state.tables, 0, 0), 0, 0), Vec3{0, 0, 1}, tol, "ahead");
  // Xang 64 looks along -y, Yang 64 along -x; Yang 128 looks back along -z.
  ExpectNear(CameraRayDirection(BasisFor(t.state.tables, 64, 0), 0, 0), Vec3{0, -1, 0}, tol,
             "Xang 64");
  ExpectNear(CameraRayDirection(BasisFor(t.state.tables, 0, 64), 0, 0), Vec3{-1, 0, 0}, tol,
             "Yang 64");
  ExpectNear(CameraRayDirection(BasisFor(t.state.tables, 0, 128), 0, 0), Vec3{0, 0, -1}, tol,
             "Yang 128");
  // Tilted down by a right angle, the screen's up direction points along +z.
  ExpectNear(CameraRayDirection(BasisFor(t.state.tables, 64, 0), 0, 1), Vec3{0, -1, 1}, tol,
             "Xang 64, v 1");
}

TEST(Camera, AnglesOutsideOneTurnAreTakenModulo256) {
  display_test::DisplayMachine t;
  struct Case {
    std::int16_t angle, same;
  };
  const Case cases[] = {{256, 0}, {-1, 255}, {-192, 64}, {320, 64}, {32767, 255}, {-32768, 0}};
  for (const Case& c : cases) {
    const CameraBasis a = BasisFor(t.state.tables, c.angle, c.angle);
    const CameraBasis b = BasisFor(t.state.tables, c.same, c.same);
    EXPECT_EQ(a.cX, b.cX) << "angle " << c.angle;
    EXPECT_EQ(a.sX, b.sX) << "angle " << c.angle;
    EXPECT_EQ(a.cY, b.cY) << "angle " << c.angle;
    EXPECT_EQ(a.sY, b.sY) << "angle " << c.angle;
  }
}

}  // namespace
