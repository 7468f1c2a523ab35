/*
 * Checks the confetti burst twice: as a small burst of three pieces built by hand, and as the
 * shipped template loaded through Content. Time moves only when a test runs headless frames, and
 * colours and positions are read in between. The burst destroys itself, so the tests hold it by
 * Ref, which turns false once the object is gone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/type_registration.h"
#include "hud/confetti.h"
#include "platform/content/content.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"

namespace suntan::game::testing {
namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

struct ConfettiScene : ::testing::Test {
  ConfettiScene() : driver(runtime) {
    // Unlike either confetti colour, so a write to the shared material would show.
    shared->color = Color(1, 1, 0, 1);
    runtime.BuildScene([&] {
      GameObject& root = runtime.CreateObject("Confetti");
      root.transform().SetLocalPosition(Vec3(0, 2, 0));
      Confetti* confetti = root.AddComponent<Confetti>();
      // Two colours for three pieces: the third has to wrap round and take red again.
      confetti->colors = {kRed, kBlue};
      for (int i = 0; i < 3; ++i) {
        GameObject& piece = runtime.CreateObject("Piece", &root.transform());
        piece.AddComponent<MeshRenderer>()->SetSharedMaterial(shared);
        pieces.push_back(&piece);
      }
      burst = &root;
    });
  }

  Color ColorOf(const int piece) const {
    return pieces[piece]->GetComponent<MeshRenderer>()->material()->color;
  }

  Runtime runtime;
  // Declared after the runtime, which its constructor takes.
  HeadlessDriver driver;
  std::shared_ptr<Material> shared = std::make_shared<Material>();
  Ref<GameObject> burst;
  std::vector<Ref<GameObject>> pieces;
};

TEST_F(ConfettiScene, PiecesTakeTheColoursInTurnWithoutTouchingTheSharedMaterial) {
  driver.RunFrame();
  // Alpha is left out of the comparison, since the fade changes it.
  EXPECT_EQ(Vec3(ColorOf(0).r, ColorOf(0).g, ColorOf(0).b), Vec3(1, 0, 0));
  EXPECT_EQ(Vec3(ColorOf(1).r, ColorOf(1).g, ColorOf(1).b), Vec3(0, 0, 1));
  EXPECT_EQ(Vec3(ColorOf(2).r, ColorOf(2).g, ColorOf(2).b), Vec3(1, 0, 0));
  EXPECT_EQ(shared->color, Color(1, 1, 0, 1));
  EXPECT_EQ(shared->blend, BlendMode::Opaque);
}

TEST_F(ConfettiScene, PiecesFallAndFadeAndTheBurstIsGoneWithinTwoSeconds) {
  driver.Run(30);
  for (const Ref<GameObject>& piece : pieces)
    EXPECT_NE(piece->transform().localPosition(), Vec3(0));
  EXPECT_EQ(ColorOf(0).a, 1) << "opaque at first";
  driver.Run(60);
  // Local height, so the root's own 2 does not count: below 0 means under the point the burst
  // started from.
  const float lowest = pieces[0]->transform().localPosition().y;
  EXPECT_LT(lowest, 0) << "falling by now";
  EXPECT_LT(ColorOf(0).a, 1) << "fading by now";
  // 30 + 60 + 30 frames make 120, two seconds at 60 frames a second.
  driver.Run(30);
  EXPECT_FALSE(burst) << "destroyed itself within two seconds";
}

// The authored template goes through the same registry as the game.
TEST(ConfettiTemplate, IsABurstThatDestroysItself) {
  TypeRegistry registry;
  RegisterRenderTypes(registry);
  RegisterUiTypes(registry);
  RegisterGameTypes(registry);
  Runtime runtime;
  // Filled and set before the load, which needs the registry to make the template's components.
  runtime.set_registry(&registry);
  HeadlessDriver driver(runtime);
  Content content(std::filesystem::path(SUNTAN_SOURCE_DIR) / "content");
  GameObject* original = content.LoadTemplate(runtime, "templates/confetti.json");
  ASSERT_NE(original, nullptr);
  ASSERT_NE(original->GetComponent<Confetti>(), nullptr);
  EXPECT_GE(original->transform().childCount(), 12);
  const Ref<GameObject> copy = runtime.Instantiate(*original);
  driver.Run(120);
  EXPECT_FALSE(copy);
}

}  // namespace
}  // namespace suntan::game::testing
