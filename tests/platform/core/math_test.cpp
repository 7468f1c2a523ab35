#include "platform/core/math.h"

#include <gtest/gtest.h>

namespace suntan {
namespace {

TEST(Math, EulerRoundTrips) {
  const Vec3 cases[] = {{0, 0, 0},   {10, 20, 30},    {45, 0, 0},  {0, 90, 0},
                        {0, 0, 270}, {300, 200, 100}, {80, 359, 1}};
  for (const Vec3& e : cases) {
    const Quat q = FromEuler(e);
    const Vec3 back = ToEuler(q);
    EXPECT_TRUE(Approximately(FromEuler(back), q)) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Math, EulerKnownValues) {
  // 90 degrees about Y turns forward (+Z) to the right (+X): clockwise seen from above.
  EXPECT_TRUE(Approximately(FromEuler({0, 90, 0}) * Vec3(0, 0, 1), Vec3(1, 0, 0)));
  // 90 degrees about X turns forward down.
  EXPECT_TRUE(Approximately(FromEuler({90, 0, 0}) * Vec3(0, 0, 1), Vec3(0, -1, 0)));
  // Z is applied first, then X: up goes to the left under Z, and stays there under X.
  const Vec3 v = FromEuler({90, 0, 90}) * Vec3(0, 1, 0);
  EXPECT_TRUE(Approximately(v, Vec3(-1, 0, 0))) << v.x << "," << v.y << "," << v.z;
  // X is applied before Y: forward goes down under X, and stays there under Y.
  const Vec3 w = FromEuler({90, 90, 0}) * Vec3(0, 0, 1);
  EXPECT_TRUE(Approximately(w, Vec3(0, -1, 0))) << w.x << "," << w.y << "," << w.z;
  // The same sense about Z as about Y: right (+X) turns to up, clockwise seen from the +Z end.
  EXPECT_TRUE(Approximately(FromEuler({0, 0, 90}) * Vec3(1, 0, 0), Vec3(0, 1, 0)));
  const Vec3 e = ToEuler(FromEuler({30, -45, 10}));
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 315, 1e-3);
  EXPECT_NEAR(e.z, 10, 1e-3);
}

TEST(Math, ApproximateEquality) {
  EXPECT_TRUE(Approximately(Vec3(1, 2, 3), Vec3(1, 2, 3.000005f)));
  EXPECT_FALSE(Approximately(Vec3(1, 2, 3), Vec3(1, 2, 3.0001f)));
  EXPECT_TRUE(Approximately(FromEuler({0, 10, 0}), -FromEuler({0, 10, 0})));
  EXPECT_FALSE(Approximately(FromEuler({0, 10, 0}), FromEuler({0, 10.5f, 0})));
}

TEST(Math, InterpolationClampsAndMovesTowards) {
  EXPECT_EQ(Lerp(Vec3(0), Vec3(10), 2.0f), Vec3(10));
  EXPECT_EQ(Lerp(Vec3(0), Vec3(10), -1.0f), Vec3(0));
  EXPECT_EQ(MoveTowards(Vec3(0), Vec3(10, 0, 0), 3), Vec3(3, 0, 0));
  EXPECT_EQ(MoveTowards(Vec3(0), Vec3(1, 0, 0), 3), Vec3(1, 0, 0));
  EXPECT_FLOAT_EQ(MoveTowards(5.0f, 0.0f, 2.0f), 3.0f);
  const Quat half = Slerp(Identity(), FromEuler({0, 90, 0}), 0.5f);
  EXPECT_NEAR(Angle(half, FromEuler({0, 45, 0})), 0.0f, 0.05f);
  const Color c = Lerp(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.25f);
  EXPECT_FLOAT_EQ(c.g, 0.25f);
}

TEST(Math, LookRotationPointsForward) {
  const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, -1, 0.001f}};
  for (const Vec3& d : dirs) {
    const Vec3 f = LookRotation(d) * Vec3(0, 0, 1);
    EXPECT_TRUE(glm::length(f - glm::normalize(d)) < 1e-4f);
  }
}

}  // namespace
}  // namespace suntan
