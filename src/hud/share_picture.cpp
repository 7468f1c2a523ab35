/*
 * Paints a summary of a level's result into a picture in memory: a title over the sea, the
 * character's body on the left card, and on the right the pictures asked for, the made pattern,
 * the stars and the accuracy. It reads the canvas, the level record and the character as they
 * stand at the call, and leaves out or replaces what is absent. Later shapes cover earlier ones,
 * so each card or frame has to be drawn before its contents. The result also keeps the drawn text
 * lines and how the body was mapped.
 */
#include "hud/share_picture.h"

#include <algorithm>
#include <cmath>

#include "flow/level_now.h"
#include "hud/canvas_controller.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"

namespace suntan::game {
namespace {

constexpr Color kSand{1.0f, 0.953f, 0.820f};
constexpr Color kSea{0.231f, 0.722f, 0.839f};
constexpr Color kCard{1.0f, 0.988f, 0.957f};
constexpr Color kInk{0.114f, 0.165f, 0.267f};
constexpr Color kWhite{1, 1, 1};
constexpr Color kFrame{0.91f, 0.655f, 0.392f};
constexpr Color kStarEarned{1.0f, 0.80f, 0.22f};
constexpr Color kStarMissed{0.80f, 0.77f, 0.72f};

// Frame in which the character lies with its head at the top of the
// picture: its own axes, turned half round when its face lies towards -z.
Mat4 CharacterView(const GameObject& character) {
  // Mesh centres are compared in the character's own space, so where it stands or how it is turned
  // in the world does not affect the choice.
  const Mat4 toLocal = character.transform().worldToLocalMatrix();
  float faceZ = 0, allZ = 0;
  int faces = 0, all = 0;
  for (const MeshRenderer* r : character.GetComponentsInChildren<MeshRenderer>()) {
    if (!r->mesh) continue;
    const float z = Vec3(toLocal * r->transform().localToWorldMatrix() *
                         Vec4(r->mesh->ComputeBounds().center(), 1))
                        .z;
    allZ += z;
    ++all;
    if (r->gameObject().name() == "Face") {
      faceZ += z;
      ++faces;
    }
  }
  // The face counts as lying towards -z when its mean z is below the mean of all meshes, say -0.1
  // against 0. The half turn about y then negates x and z but keeps y, so the head stays at the
  // top. With no mesh named "Face" the axes are left as they are.
  const bool turn = faces > 0 && all > 0 && faceZ / faces < allZ / all;
  return turn ? glm::rotate(Mat4(1), kPi, Vec3(0, 1, 0)) * toLocal : toLocal;
}

// Takes the first star image whose sprite has a texture; null makes the caller draw plain shapes
// instead. The sprite still belongs to the canvas's image.
const Sprite* StarSprite(const CanvasController& canvas) {
  for (const Ref<Star>& star : canvas.stars) {
    if (!star) continue;
    for (const Image* image : star->gameObject().GetComponentsInChildren<Image>(true))
      if (image->sprite && image->sprite->texture) return image->sprite.get();
  }
  return nullptr;
}

}  // namespace

SharePicture MakeSharePicture(const int levelNumber, const float accuracy, const int stars) {
  SharePicture made;
  Picture& p = made.picture;
  const CanvasController* canvas = CanvasController::instance.get();
  const TextLabel* levelLabel = canvas ? canvas->levelCompletedTMP.get() : nullptr;
  const Font* font = levelLabel && levelLabel->font ? levelLabel->font.get() : nullptr;
  const auto text = [&](const std::string& line, float x, float baseline, float size, Color colour,
                        float align) {
    // Without a font the line is neither drawn nor recorded, so texts lists just what was put on
    // the picture.
    if (!font) return;
    made.texts.push_back({line, p.DrawText(*font, line, x, baseline, size, colour, align)});
  };
  // The beach behind: sea at the top, sand below it.
  p.FillBox({0, 0, SharePicture::kWidth, 250}, kSea);
  text("Suntan", SharePicture::kWidth / 2.0f, 140, 112, kWhite, 0.5f);
  text("Level " + std::to_string(levelNumber), SharePicture::kWidth / 2.0f, 215, 56, kWhite, 0.5f);

  // The body, on a towel-coloured card.
  const PixelBox bodyCard{40, 280, 620, 1020};
  p.FillBox(bodyCard, kCard, 36);
  const GameObject* character = LevelCharacterObject();
  if (character) {
    made.worldToView = CharacterView(*character);
    std::vector<Picture::MeshView> views;
    for (const MeshRenderer* r : character->GetComponentsInChildren<MeshRenderer>()) {
      if (!r->mesh || !r->enabled() || !r->gameObject().activeInHierarchy()) continue;
      Picture::MeshView view;
      view.mesh = r->mesh.get();
      // Blend weights exist on skinned meshes alone; other meshes keep the view's default.
      if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(r))
        view.blendWeights = skinned->blendShapeWeights;
      view.toView = made.worldToView * r->transform().localToWorldMatrix();
      view.material = r->sharedMaterial();
      views.push_back(std::move(view));
    }
    made.bodyMap = p.DrawFromAbove(
        views, {bodyCard.x + 30, bodyCard.y + 30, bodyCard.width - 60, bodyCard.height - 60});
    // Stays unset when the character is there but has no visible mesh to draw.
    made.madeBody = !views.empty();
  }

  // What the level asked for, and how it went.
  const PixelBox side{690, 280, 350, 1020};
  p.FillBox(side, kCard, 36);
  const float middle = side.x + side.width / 2;
  text("Asked for", middle, side.y + 80, 44, kInk, 0.5f);
  const Level* level = CurrentLevelRecord();
  float y = side.y + 115;
  if (level) {
    const size_t count = level->refImages.size();
    // Sizes shrink so that the column stays above the stars at 1000: three pictures of 150 start
    // at 395, 585 and 775, and the last ends at 925. The count includes empty entries, though the
    // loop gives them no space.
    const float size = count <= 1 ? 230 : count == 2 ? 200 : 150;
    for (const auto& sprite : level->refImages) {
      if (!sprite) continue;
      const PixelBox box{middle - size / 2, y, size, size};
      p.FillBox({box.x - 10, box.y - 10, box.width + 20, box.height + 20}, kFrame, 18);
      p.DrawSprite(*sprite, box);
      y += size + 40;
    }
    y += 20;
  }
  const Sprite* star = canvas ? StarSprite(*canvas) : nullptr;
  const float starSize = 96, starsTop = side.y + side.height - 300;
  // Beside what was asked for, what was made (the win page's own picture of
  // the skin under the drop target), where there is room for it.
  const Image* madeImage = canvas ? canvas->madePatternImage.get() : nullptr;
  constexpr float kMadeSize = 200;
  // The block needs y to be at most 700. One picture leaves y at 395 + 230 + 40 + 20 = 685, so it
  // fits; two leave it at 895, so it is left out.
  if (madeImage && madeImage->sprite && madeImage->sprite->texture &&
      y + 70 + kMadeSize <= starsTop - 30) {
    text("You made", middle, y + 30, 44, kInk, 0.5f);
    const PixelBox box{middle - kMadeSize / 2, y + 70, kMadeSize, kMadeSize};
    p.FillBox({box.x - 10, box.y - 10, box.width + 20, box.height + 20}, kFrame, 18);
    p.DrawSprite(*madeImage->sprite, box);
  }
  for (int i = 0; i < 3; ++i) {
    // Three stars of 96 with two gaps of 10 span 308, from 711 to 1019, which centres them on 865.
    const PixelBox box{middle - 1.5f * starSize - 10 + i * (starSize + 10), starsTop, starSize,
                       starSize};
    const Color tint = i < stars ? kStarEarned : kStarMissed;
    if (star) {
      p.DrawSprite(*star, box, tint);
    } else {
      p.FillBox(box, tint, starSize / 2);
    }
  }
  // Accuracy is a share from 0 to 1 here, not a percentage. Rounding down keeps 0.999 at 99%, so
  // 100% appears only for a full score.
  const int percent = static_cast<int>(std::floor(Clamp01(accuracy) * 100));
  text(std::to_string(percent) + "%", middle, starsTop + starSize + 90, 64, kInk, 0.5f);
  text("accuracy", middle, starsTop + starSize + 140, 32, kInk, 0.5f);
  return made;
}

}  // namespace suntan::game
