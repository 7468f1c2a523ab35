/*
 * Only the local position, rotation and scale are stored; everything in world space is computed
 * from them and the parent chain when asked. A change to a parent therefore shows in its
 * descendants at once, with no update step. The parent pointer and the parent's child list
 * describe the same link from both ends and have to change together.
 */
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace suntan {

// Placement of a game object: local values relative to the parent, world
// values following from the chain of parents.
class Transform final : public Component {
 public:
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return ToEuler(localRotation_); }
  void SetLocalPosition(const Vec3& p) { localPosition_ = p; }
  // Normalized because the direction getters and inverses expect a unit quaternion, and repeated
  // Rotate calls would otherwise pile up rounding error.
  void SetLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); }
  void SetLocalScale(const Vec3& s) { localScale_ = s; }
  void SetLocalEulerAngles(const Vec3& degrees) { localRotation_ = FromEuler(degrees); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(FromEuler(degrees)); }

  // Positive z is forward; the axis is turned by the world rotation alone, so scale never changes
  // its length.
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const;

  // The delta is along world axes, whatever way the transform or its parent is turned.
  void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
  void Rotate(const Vec3& eulerDegrees);  // about the local axes
  void RotateWorld(const Vec3& eulerDegrees);
  void LookAt(const Vec3& worldTarget, const Vec3& up = Vec3(0, 1, 0));

  Transform* parent() const { return parent_; }
  // Re-parents; keepWorld keeps the world placement, else the local values stay.
  void SetParent(Transform* parent, bool keepWorld = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;  // nullptr outside 0..childCount-1
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  Transform* Find(std::string_view path) const;     // "child/grandchild"
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too
  Transform* root();

 private:
  friend class GameObject;
  friend class Runtime;

  Vec3 localPosition_{0};
  // The identity rotation, with w first.
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  Transform* parent_ = nullptr;
  // The order is the sibling order: GetChild indexes it and Find searches it from the front.
  std::vector<Transform*> children_;
};

}  // namespace suntan
