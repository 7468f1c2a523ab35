/*
 * Ties a scene object to its components and its Runtime, storing each change before reporting it
 * and reporting nothing for templates.
 */
#include "platform/core/game_object.h"

#include "platform/core/runtime.h"

namespace suntan {

GameObject::GameObject(Runtime& runtime, std::string name)
    : runtime_(&runtime), name_(std::move(name)) {
  transform_.gameObject_ = this;
}

GameObject::~GameObject() {
  // Components go first, while the object they point at is still whole.
  components_.clear();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (!isTemplate_) runtime_->OnActiveChanged(*this);
}

bool GameObject::isPersistent() const {
  const Transform* top = &transform_;
  while (top->parent()) top = top->parent();
  // Only the root's flag counts, so a child's own flag has no effect here.
  return top->gameObject().persistent_;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  // Back-pointer and ownership are already set, so the Runtime can follow both from inside this
  // call.
  if (!isTemplate_) runtime_->OnComponentAttached(*c);
  return c;
}

std::string GameObject::path() const {
  if (const Transform* parent = transform_.parent())
    return parent->gameObject().path() + "/" + name_;
  return name_;
}

}  // namespace suntan
