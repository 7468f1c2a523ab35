/*
 * Tests the animator by firing triggers and stepping a headless driver a quarter of a second at a
 * time, then reading the transforms the clips have moved. A trigger is only noted when it is set
 * and takes effect in the animator's next update, so the tests run a frame before they look. The
 * shared scene also collects log lines, which is how a bad trigger is seen. The last test reads
 * clips from JSON through the type registry instead of building them in code.
 */
#include <gtest/gtest.h>

#include "support/json_only_context.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/render/animator.h"
#include "platform/render/render_types.h"

namespace suntan {
namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

AnimationTrack Track(std::string path, AnimatedProperty property, std::vector<AnimationKey> keys) {
  return AnimationTrack{std::move(path), property, std::move(keys)};
}

// A character with an arm; "Happy" raises the character and swings the arm
// over one second, "Wave" loops the arm's scale every half second.
struct Puppet {
  Puppet() {
    Log::SetEchoToStderr(false);
    GameObject& body = runtime.CreateObject("Body");
    arm =
        &runtime
             .CreateObject("Arm", &runtime.CreateObject("Shoulder", &body.transform()).transform())
             .transform();
    animator = body.AddComponent<Animator>();
    // An empty path drives the animator's own object, and a longer one names children step by step
    // from there, as Shoulder/Arm does. The rotation keys are listed out of time order on purpose,
    // to check that they are sorted or searched by time.
    animator->clips.push_back(
        AnimationClip{"Happy",
                      "Happy",
                      false,
                      {Track("", AnimatedProperty::Position, {{0, {0, 0, 0}}, {1, {0, 2, 0}}}),
                       Track("Shoulder/Arm", AnimatedProperty::Rotation,
                             {{0.5f, {0, 0, 0}}, {0.0f, {0, 0, 90}}, {1.0f, {0, 0, 90}}})}});
    animator->clips.push_back(AnimationClip{
        "Wave",
        "Wave",
        true,
        {Track("Shoulder/Arm", AnimatedProperty::Scale, {{0, {1, 1, 1}}, {0.5f, {2, 2, 2}}})}});
  }

  Runtime runtime;
  // Each frame lasts 0.25 seconds, a value exact in binary, so the sums in the tests meet the key
  // times without drift.
  HeadlessDriver driver{runtime, 0.25};
  Transform* arm = nullptr;
  Animator* animator = nullptr;
  std::vector<std::string> log;
  // Stays below log so that the list exists before lines arrive and outlives the sink. The
  // callback holds this object's address, so a Puppet must not be copied or moved.
  ScopedLogSink sink{[this](LogLevel, std::string_view line) { log.emplace_back(line); }};
};

TEST(AnimatorTriggers, PlayAClipToItsEndAndHoldTheLastKey) {
  Puppet puppet;
  Transform& body = puppet.animator->transform();
  puppet.animator->SetTrigger("Happy");
  EXPECT_EQ(body.localPosition(), Vec3(0)) << "taken up in the next Update";

  // Keys authored out of order play in time order: 90 at 0, 0 at 0.5, 90 at 1.
  struct Frame {
    float time;
    float height;
    float armDegrees;
  };
  // The first frame shows time 0, not 0.25: starting a clip uses no time. The height is twice the
  // time, so 0.75 gives 1.5, and the arm at 0.25 is half way from 90 to 0, which is 45. The time 1
  // stands twice to check that the last pose is held on the frame after the end.
  for (const Frame f : {Frame{0, 0, 90}, Frame{0.25f, 0.5f, 45}, Frame{0.5f, 1, 0},
                        Frame{0.75f, 1.5f, 45}, Frame{1, 2, 90}, Frame{1, 2, 90}}) {
    puppet.driver.RunFrame();
    ExpectNear(body.localPosition(), {0, f.height, 0}, "height at " + std::to_string(f.time));
    EXPECT_TRUE(Approximately(puppet.arm->localRotation(), FromEuler({0, 0, f.armDegrees})))
        << "arm at " << f.time;
  }
  EXPECT_FALSE(puppet.animator->isPlaying());
  // A finished clip stops playing but stays current, so isPlaying and currentClip answer different
  // questions.
  ASSERT_NE(puppet.animator->currentClip(), nullptr);
  EXPECT_EQ(puppet.animator->currentClip()->name, "Happy");

  // Moves the object away from the last key; a clip still writing its pose would pull it back to a
  // height of 2.
  body.SetLocalPosition({5, 5, 5});
  puppet.driver.Run(3);
  EXPECT_EQ(body.localPosition(), Vec3(5)) << "a finished clip leaves the object to others";

  puppet.animator->SetTrigger("Happy");
  puppet.driver.RunFrame();
  EXPECT_EQ(body.localPosition(), Vec3(0)) << "the trigger starts the clip over";
}

TEST(AnimatorTriggers, LoopingClipsStartOver) {
  Puppet puppet;
  puppet.animator->SetTrigger("Wave");
  // The frame that reaches the clip's length of 0.5 already shows the start again, so the last
  // key's scale of 2 never appears at this frame length.
  const float expected[] = {1, 1.5f, 1, 1.5f, 1};  // 0, 0.25, 0.5 (= 0), 0.75, 1.0
  for (const float scale : expected) {
    puppet.driver.RunFrame();
    ExpectNear(puppet.arm->localScale(), Vec3(scale), "looping scale");
  }
  EXPECT_TRUE(puppet.animator->isPlaying());
}

TEST(AnimatorTriggers, UnknownTriggersAreReportedAndChangeNothing) {
  Puppet puppet;
  puppet.animator->SetTrigger("Sad");
  puppet.driver.Run(2);
  EXPECT_EQ(puppet.animator->currentClip(), nullptr);
  // Two frames have run but there is one line: the unknown trigger is dropped once reported, not
  // tried again on each update.
  ASSERT_EQ(puppet.log.size(), 1u);
  EXPECT_NE(puppet.log[0].find("'Sad'"), std::string::npos) << puppet.log[0];
}

TEST(AnimatorTriggers, WaitWhileTheAnimatorIsOffAndADefaultClipPlaysWhenSwitchedOn) {
  Puppet puppet;
  puppet.animator->defaultClip = "Wave";
  puppet.animator->set_enabled(false);
  // Set while the animator is off, the trigger must survive the two idle frames and still be there
  // when it is switched on.
  puppet.animator->SetTrigger("Happy");
  puppet.driver.Run(2);
  EXPECT_EQ(puppet.animator->currentClip(), nullptr) << "switched off";

  puppet.animator->set_enabled(true);  // the default clip starts, then the trigger takes over
  puppet.driver.RunFrame();
  ASSERT_NE(puppet.animator->currentClip(), nullptr);
  EXPECT_EQ(puppet.animator->currentClip()->name, "Happy");
}

using testing::JsonOnly;

TEST(AnimatorContent, ClipsAreAuthoredAsRecords) {
  TypeRegistry registry;
  RegisterRenderTypes(registry);
  Runtime runtime;
  auto* animator = runtime.CreateObject("Character").AddComponent<Animator>();
  const TypeInfo* type = registry.FindType("Animator");
  ASSERT_NE(type, nullptr);
  JsonOnly ctx(registry);
  const json clips = json::parse(R"([
    {"name": "Happy", "trigger": "Happy", "loop": false, "tracks": [
      {"path": "Head", "property": "Rotation", "keys": [
        {"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [-20, 0, 0]}]}]}])");
  ReadFieldValue(*type->FindField("clips"), static_cast<Component*>(animator), clips, ctx);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(ctx.errors.empty()) << ctx.errors.front();
  ASSERT_EQ(animator->clips.size(), 1u);
  const AnimationTrack& track = animator->clips[0].tracks.at(0);
  EXPECT_EQ(track.path, "Head");
  EXPECT_EQ(track.property, AnimatedProperty::Rotation);
  ASSERT_EQ(track.keys.size(), 2u);
  EXPECT_EQ(track.keys[1].value, Vec3(-20, 0, 0));
  // The length comes from the latest key, here at 0.5, as the record has no field for it.
  EXPECT_FLOAT_EQ(animator->clips[0].length(), 0.5f);

  // The same context is used again, so this check proves something only because the first read
  // left its errors empty.
  ReadFieldValue(*type->FindField("clips"), static_cast<Component*>(animator),
                 json::parse(R"([{"tracks": [{"property": "Colour"}]}])"), ctx);
  EXPECT_FALSE(ctx.errors.empty()) << "an unknown property is a load error";

  ASSERT_NE(type->FindMethod("SetTrigger"), nullptr) << "content can fire triggers";
}

}  // namespace
}  // namespace suntan
