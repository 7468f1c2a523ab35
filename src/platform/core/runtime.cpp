/*
 * Owns the game objects and drives their components through life steps and frames. Creation,
 * copying and scene building gather new live objects while buildDepth_ is above zero, and the
 * outermost build then wakes them sorted by order_. Woken components enter live_ and wait in
 * pendingStart_ for Start, after which they get the frame's steps while enabled and active.
 * Destroy marks and queues at once, while CarryOutDestructions runs the closing hooks and frees
 * memory late in Step or during a scene load. Hooks can destroy, hide or create neighbours, so
 * loops that call them walk copies.
 */
#include "platform/core/runtime.h"

#include <algorithm>
#include <cassert>

#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace suntan {

Runtime::Runtime() = default;

Runtime::~Runtime() {
  // Routines first: their frames may hold Refs and point at their components.
  routines_.DestroyAll();
  // Both lists hold bare pointers to components that the objects own, so they are emptied before
  // the objects go.
  live_.clear();
  pendingStart_.clear();
  // Children before parents is not needed: each object only clears its own.
  objects_.clear();
}

// --- objects ---------------------------------------------------------------

GameObject& Runtime::NewObject(std::string name, Transform* parent, bool isTemplate) {
  auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject& ref = *object;
  ref.sequence_ = nextSequence_++;
  // A child of a template is a template too, whatever the caller asked for: CreateObject under a
  // template parent gives an object that is not live and so is not woken.
  ref.isTemplate_ = isTemplate || (parent && parent->gameObject().isTemplate());
  ref.live_ = !ref.isTemplate_;
  objects_.push_back(std::move(object));
  if (parent) {
    ref.transform_.parent_ = parent;
    parent->children_.push_back(&ref.transform_);
  }
  if (ref.live_) {
    ref.activeInHierarchy_ =
        ref.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    // Outside a build nothing is gathered, because OnComponentAttached then wakes each component
    // itself.
    if (buildDepth_ > 0) builtObjects_.push_back(&ref);
  }
  return ref;
}

GameObject& Runtime::CreateObject(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, false);
}

GameObject& Runtime::CreateTemplateObject(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, true);
}

void Runtime::OnComponentAttached(Component& component) {
  // A known typeInfo_ decides the order; otherwise the registry is asked by the component's
  // dynamic type. With neither, the component keeps the order_ it came with.
  component.order_ = component.typeInfo_ ? component.typeInfo_->order : component.order_;
  if (!component.typeInfo_ && registry_) {
    if (const TypeInfo* info = registry_->FindType(std::type_index(typeid(component)))) {
      component.typeInfo_ = info;
      component.order_ = info->order;
    }
  }
  if (buildDepth_ > 0) return;  // the build wakes everything when it ends
  if (component.gameObject().activeInHierarchy()) Awaken(component);
}

// Builds may nest: with an Instantiate inside a scene build the depth goes 1, 2, 1, 0, and the
// wake comes at 0, once the whole tree stands.
void Runtime::BuildScene(const std::function<void()>& build) {
  ++buildDepth_;
  build();
  if (--buildDepth_ == 0) AwakenPending();
}

void Runtime::AwakenPending() {
  std::vector<GameObject*> objects;
  // Swapped out before waking, because an Awake may run a build of its own. The depth is 0 by
  // then, so the inner build gathers into a fresh list and wakes its objects before it returns.
  objects.swap(builtObjects_);
  // Authored order is creation order, depth first; a parent created later than
  // a child is not something the builders do.
  Awaken(objects);
}

// Inactive objects are passed over here; RefreshActive wakes their components when the object
// first becomes active.
void Runtime::Awaken(const std::vector<GameObject*>& objects) {
  std::vector<Component*> waking;
  for (GameObject* object : objects) {
    if (!object->activeInHierarchy_ || object->destroyed_) continue;
    for (const auto& c : object->components_)
      if (!c->awoken_) waking.push_back(c.get());
  }
  // Stable, so components of equal order keep the order they were gathered in: orders 10, 0, 10
  // wake as second, first, third.
  std::stable_sort(waking.begin(), waking.end(),
                   [](const Component* a, const Component* b) { return a->order_ < b->order_; });
  // Taken by Ref: an Awake may destroy or hide what comes after it.
  std::vector<Ref<Component>> refs(waking.begin(), waking.end());
  for (const auto& ref : refs) {
    Component* c = ref.get();
    // Checked again, since an earlier Awake may have destroyed this component, hidden its object
    // or already woken it.
    if (c && !c->awoken_ && c->gameObject().activeInHierarchy()) Awaken(*c);
  }
}

void Runtime::Awaken(Component& component) {
  // Set before Awake runs, so a change of activity inside the hook cannot wake the component a
  // second time.
  component.awoken_ = true;
  InsertLive(component);
  pendingStart_.push_back(&component);
  const Ref<Component> alive(&component);
  component.Awake();
  // Awake may have destroyed the component or switched it off. If it was switched off and on
  // again, enabledCalled_ shows that OnEnable has already run.
  if (alive && component.enabled_ && component.gameObject().activeInHierarchy() &&
      !component.enabledCalled_)
    EnterEnabled(component);
}

void Runtime::InsertLive(Component& component) {
  // Entries emptied by a destruction this frame sort with their old place
  // unknown; they are compacted at the end of the frame, so search the part
  // that is whole.
  CompactLive();
  // Goes in after entries of equal order, so those keep the order they woke in. Adding an order of
  // 5 to 0, 5, 5, 10 puts it just before the 10.
  auto at = std::upper_bound(
      live_.begin(), live_.end(), &component,
      [](const Component* a, const Component* b) { return a->order_ < b->order_; });
  live_.insert(at, &component);
}

void Runtime::EnterEnabled(Component& component) {
  // The flag goes first: if OnEnable disables its own component, OnEnabledChanged finds the flag
  // set and runs the matching OnDisable.
  component.enabledCalled_ = true;
  component.OnEnable();
}

void Runtime::LeaveEnabled(Component& component) {
  component.enabledCalled_ = false;
  component.OnDisable();
}

// Compares the wanted state with enabledCalled_, so a repeated call with nothing changed runs no
// hook. Before Awake it does nothing, as Awaken reads enabled_ itself. Routines are left alone
// here, unlike when the object is hidden.
void Runtime::OnEnabledChanged(Component& component) {
  if (!component.awoken_ || component.destroyed_) return;
  const bool shouldRun = component.enabled_ && component.gameObject().activeInHierarchy();
  if (shouldRun && !component.enabledCalled_) EnterEnabled(component);
  if (!shouldRun && component.enabledCalled_) LeaveEnabled(component);
}

void Runtime::OnActiveChanged(GameObject& object) {
  const Transform* parent = object.transform_.parent();
  RefreshActive(object, !parent || parent->gameObject().activeInHierarchy_);
}

// Works from the top down, an object's own hooks before its children's. A child with activeSelf_
// set still ends up inactive under an inactive parent.
void Runtime::RefreshActive(GameObject& object, bool parentActive) {
  const bool active = object.live_ && object.activeSelf_ && parentActive;
  const bool changed = active != object.activeInHierarchy_;
  object.activeInHierarchy_ = active;
  // During a build just the flag is stored; AwakenPending reads it when the build ends.
  if (changed && buildDepth_ == 0) {
    // Taken by Ref: a life step may destroy its neighbours.
    std::vector<Ref<Component>> components;
    for (const auto& c : object.components_) components.emplace_back(c.get());
    for (const auto& ref : components) {
      Component* c = ref.get();
      if (!c || c->destroyed_) continue;
      if (active) {
        if (!c->awoken_) {
          Awaken(*c);
        } else if (c->enabled_ && !c->enabledCalled_) {
          EnterEnabled(*c);
        }
      } else {
        // Stopped before OnDisable runs. Showing the object again does not bring these routines
        // back.
        if (c->routineCount_ > 0) StopAllRoutines(*c);
        if (c->enabledCalled_) LeaveEnabled(*c);
      }
    }
  }
  // Copied because a child's hooks may change the list. The stored flag is passed down rather than
  // the local value, since a hook above may have changed it in the meantime.
  const std::vector<Transform*> children = object.transform_.children_;
  for (Transform* child : children) RefreshActive(child->gameObject(), object.activeInHierarchy_);
}

GameObject* Runtime::Instantiate(const GameObject& original, const Vec3& position,
                                 const Quat& rotation, Transform* parent) {
  GameObject* copy = Instantiate(original, parent, false);
  if (copy) {
    copy->transform().SetPosition(position);
    copy->transform().SetRotation(rotation);
  }
  return copy;
}

// Returns the first problem met walking depth first, or an empty string when the whole tree can be
// copied. CanCopy asks before anything is made, so a refused copy leaves no half-built tree
// behind.
std::string Runtime::FindUncopyable(const TypeRegistry& registry, const GameObject& root) {
  for (const auto& component : root.components_) {
    const TypeInfo* info = registry.TypeOf(*component);
    if (!info || !info->create)
      return "a component on '" + root.path() + "' has no registered type and cannot be copied";
  }
  for (const Transform* child : root.transform_.children_)
    if (std::string problem = FindUncopyable(registry, child->gameObject()); !problem.empty())
      return problem;
  return {};
}

// Works in two passes. The first clones objects and components and notes which copy stands for
// which original; the second remaps the fields. They cannot be merged, because a field may refer
// to an object further on in the tree that has no copy yet.
GameObject& Runtime::CopyTree(const GameObject& original, Transform* parent,
                              const bool asTemplate) {
  RemapContext remap(*registry_);
  std::vector<Component*> copied;
  const std::function<GameObject&(const GameObject&, Transform*)> copyTree =
      [&](const GameObject& source, Transform* copyParent) -> GameObject& {
    GameObject& target = NewObject(source.name(), copyParent, asTemplate);
    target.tag_ = source.tag_;
    target.layer_ = source.layer_;
    // NewObject worked out activeInHierarchy_ before this value was copied, so Instantiate has to
    // refresh the tree afterwards. Template copies are not live and stay inactive either way.
    target.activeSelf_ = source.activeSelf_;
    target.transform_.localPosition_ = source.transform_.localPosition_;
    target.transform_.localRotation_ = source.transform_.localRotation_;
    target.transform_.localScale_ = source.transform_.localScale_;
    remap.Add(&source, &target);
    remap.Add(&source.transform_, &target.transform_);
    for (const auto& component : source.components_) {
      const TypeInfo* info = registry_->TypeOf(*component);
      assert(info && info->create);  // FindUncopyable came first
      std::unique_ptr<Component> made = registry_->Create(*info);
      // Set before the component is attached, as are the fields below, so its hooks find the
      // copied values.
      made->enabled_ = component->enabled_;
      for (const FieldInfo& field : info->fields)
        field.Copy(static_cast<const Component*>(component.get()), made.get());
      Component* placed = target.AttachComponent(std::move(made));
      remap.Add(component.get(), placed);
      copied.push_back(placed);
    }
    for (const Transform* child : source.transform_.children_)
      copyTree(child->gameObject(), &target.transform_);
    return target;
  };
  GameObject& root = copyTree(original, parent);
  for (Component* placed : copied)
    for (const FieldInfo& field : placed->typeInfo_->fields) field.Remap(placed, remap);
  return root;
}

bool Runtime::CanCopy(const GameObject& original, const char* what) const {
  if (!registry_) {
    Log::Error(std::string(what) + ": the runtime has no type registry");
    return false;
  }
  if (const std::string problem = FindUncopyable(*registry_, original); !problem.empty()) {
    Log::Error(std::string(what) + ": " + problem);
    return false;
  }
  return true;
}

GameObject* Runtime::Instantiate(const GameObject& original, Transform* parent, bool keepWorld) {
  if (!CanCopy(original, "Instantiate")) return nullptr;
  // Holds back every Awake until the fields are remapped, the parent is set and the active flags
  // are right. Inside an outer build the wake waits for that build to end.
  ++buildDepth_;
  // The root's activeInHierarchy follows the new parent, not the template.
  GameObject& root = CopyTree(original, nullptr, false);
  if (parent) root.transform_.SetParent(parent, keepWorld);
  RefreshActive(root, !parent || parent->gameObject().activeInHierarchy_);
  if (--buildDepth_ == 0) AwakenPending();
  return &root;
}

GameObject* Runtime::CopyTemplate(const GameObject& original, Transform* parent) {
  if (!CanCopy(original, "CopyTemplate")) return nullptr;
  ++buildDepth_;
  // Made as templates, so NewObject gathers none of these objects and the copy is not woken.
  GameObject& root = CopyTree(original, parent, true);
  if (--buildDepth_ == 0) AwakenPending();
  return &root;
}

// Marks the whole subtree at once, so the remaining steps of this frame pass it by, but keeps the
// memory until CarryOutDestructions. Just the top object is queued, since DestroyNow walks down
// from it. Null or an object already marked is ignored.
void Runtime::Destroy(GameObject* object) {
  if (!object || object->destroyed_) return;
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.destroyed_ = true;
    for (const auto& c : o.components_) c->destroyed_ = true;
    o.transform_.destroyed_ = true;
    for (Transform* child : o.transform_.children_) mark(child->gameObject());
  };
  mark(*object);
  destroyQueue_.push_back(object);
}

void Runtime::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  // An object cannot live without its transform, so destroying the transform destroys the object.
  if (auto* transform = dynamic_cast<Transform*>(component)) {
    Destroy(&transform->gameObject());
    return;
  }
  component->destroyed_ = true;
  componentDestroyQueue_.push_back(component);
}

void Runtime::DontDestroyOnLoad(GameObject& object) {
  // Only whole trees survive: the root is what is marked.
  object.transform_.root()->gameObject().persistent_ = true;
}

// Skips templates and anything marked destroyed. For "UI/Panel/Title" the root must be named "UI",
// and "Panel/Title" is then looked up below it. If that fails, the search goes on to the next root
// of the same name.
GameObject* Runtime::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (const auto& object : objects_) {
    if (!object->live_ || object->destroyed_ || object->transform_.parent()) continue;
    if (object->name() != rootName) continue;
    if (slash == std::string_view::npos) return object.get();
    if (Transform* found = object->transform_.Find(path.substr(slash + 1)))
      return &found->gameObject();
  }
  return nullptr;
}

std::vector<GameObject*> Runtime::roots() const {
  std::vector<GameObject*> found;
  for (const auto& object : objects_)
    if (object->live_ && !object->destroyed_ && !object->transform_.parent())
      found.push_back(object.get());
  return found;
}

// Runs OnDisable if OnEnable had run, then OnDestroy if the component was ever woken. The gone_
// flag is set before the hooks, so each runs once even if the component is reached again.
void Runtime::DestroyComponentNow(Component& component) {
  if (component.gone_) return;
  component.gone_ = true;
  if (component.routineCount_ > 0) StopAllRoutines(component);
  if (component.enabledCalled_) LeaveEnabled(component);
  if (component.awoken_) component.OnDestroy();
  if (component.routineCount_ > 0) StopAllRoutines(component);
  // Taken out of the live lists by CompactLive, in one pass for all of them.
  liveDirty_ = true;
}

void Runtime::DestroyNow(GameObject& object) {
  if (object.gone_) return;
  object.gone_ = true;
  // Children first, so a parent's OnDestroy still sees a whole tree above.
  const std::vector<Transform*> children = object.transform_.children_;
  // Walks a copy, because each child takes itself out of this object's children_ at the end of its
  // own call.
  for (Transform* child : children) DestroyNow(child->gameObject());
  object.destroyed_ = true;
  for (const auto& c : object.components_) {
    c->destroyed_ = true;
    DestroyComponentNow(*c);
  }
  if (Transform* parent = object.transform_.parent_) {
    std::erase(parent->children_, &object.transform_);
    object.transform_.parent_ = nullptr;
  }
  // Lets go of the press, so the later release is not sent to an object that is gone.
  if (pressedObject_ == &object) pressedObject_.reset();
}

void Runtime::CarryOutDestructions() {
  bool any = false;
  // Loops because OnDisable and OnDestroy may queue more destructions. Objects are freed after the
  // loop, so a component queued in a later round can still reach its owner.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    any = true;
    std::vector<Component*> components;
    components.swap(componentDestroyQueue_);
    for (Component* component : components) {
      GameObject& owner = component->gameObject();
      DestroyComponentNow(*component);
      // Freed below, before the lists are compacted: let go of it now.
      std::replace(live_.begin(), live_.end(), component, static_cast<Component*>(nullptr));
      std::replace(pendingStart_.begin(), pendingStart_.end(), component,
                   static_cast<Component*>(nullptr));
      auto& list = owner.components_;
      auto it = std::find_if(list.begin(), list.end(),
                             [&](const auto& c) { return c.get() == component; });
      if (it != list.end()) list.erase(it);
    }
    std::vector<GameObject*> objects;
    objects.swap(destroyQueue_);
    for (GameObject* object : objects) {
      DestroyNow(*object);
    }
  }
  if (!any) return;
  // Free children before parents: a child's transform points at its parent.
  std::vector<std::unique_ptr<GameObject>> dying;
  for (auto& o : objects_)
    if (o->gone_) dying.push_back(std::move(o));
  std::erase(objects_, nullptr);
  // Must come before the objects are freed, since it reads gone_ through each pointer in the
  // lists.
  CompactLive();
  for (auto it = dying.rbegin(); it != dying.rend(); ++it) it->reset();
}

void Runtime::CompactLive() {
  if (!liveDirty_) return;
  const auto gone = [](const Component* c) { return !c || c->gone_; };
  // Removing entries this way keeps the rest in order, which the binary search in InsertLive
  // relies on.
  std::erase_if(live_, gone);
  std::erase_if(pendingStart_, gone);
  liveDirty_ = false;
}

// --- scenes ------------------------------------------------------------------

void Runtime::LoadScene(int index) {
  // A negative sceneCount_ turns the range check off. The request is just noted, so a later one in
  // the same frame replaces it.
  if (sceneCount_ >= 0 && (index < 0 || index >= sceneCount_)) {
    Log::Error("LoadScene: there is no scene " + std::to_string(index));
    return;
  }
  pendingScene_ = index;
}

// Loads inside this call rather than at the end of Step. Pointers into the old scene's objects,
// other than persistent trees, are dead when it returns.
bool Runtime::LoadSceneNow(int index) {
  if (!sceneBuilder_ || (sceneCount_ >= 0 && (index < 0 || index >= sceneCount_))) {
    Log::Error("LoadScene: there is no scene " + std::to_string(index));
    return false;
  }
  DoSceneLoad(index);
  return true;
}

void Runtime::LoadRequestedSceneNow() {
  if (pendingScene_ < 0) return;
  const int index = pendingScene_;
  // Cleared before loading, so a LoadScene called from one of the new scene's hooks stands as a
  // fresh request.
  pendingScene_ = -1;
  DoSceneLoad(index);
}

void Runtime::DoSceneLoad(int index) {
  for (GameObject* root : roots())
    if (!root->persistent_) Destroy(root);
  // The old scene's OnDestroy hooks are done before any of the new scene is built.
  CarryOutDestructions();
  activeScene_ = index;
  bool built = false;
  // The new scene's Awake calls also run in here, when the build closes, so activeScene_ already
  // holds the new index for them.
  BuildScene([&] { built = sceneBuilder_ && sceneBuilder_(*this, index); });
  if (!built) Log::Error("LoadScene: scene " + std::to_string(index) + " could not be built");
}

// --- the frame ---------------------------------------------------------------

void Runtime::AddFrameHook(std::function<void()> beforeUpdate,
                           std::function<void()> afterLateUpdate) {
  // Either part may be empty. In Step the first runs between the pointer sample and the fixed
  // steps, the second between LateUpdate and drawing, each in the order added.
  if (beforeUpdate) beforeUpdateHooks_.push_back(std::move(beforeUpdate));
  if (afterLateUpdate) afterLateUpdateHooks_.push_back(std::move(afterLateUpdate));
}

void Runtime::SamplePointer() {
  const bool down = pointerSample_.down;
  // Edges come from comparing two samples: up then down gives pressed and held, down again gives
  // held alone, and up gives released.
  pointer_.pressed = down && !pointerWasDown_;
  pointer_.released = !down && pointerWasDown_;
  pointer_.held = down;
  pointer_.position = pointerSample_.position;
  pointerWasDown_ = down;

  if (pointer_.pressed && hitTest_) {
    if (GameObject* hit = hitTest_(pointer_.position)) {
      pressedObject_ = hit;
      std::vector<Ref<Component>> targets;
      for (const auto& c : hit->components_) targets.emplace_back(c.get());
      for (const auto& ref : targets)
        if (Component* c = ref.get(); c && c->isActiveAndEnabled() && !c->destroyed_)
          c->OnPointerDown();
    }
  }
  if (pointer_.released && pressedObject_) {
    // The release goes to the object that took the press, wherever the pointer is now. If that
    // object has been destroyed, nothing is sent.
    GameObject* pressed = pressedObject_.get();
    pressedObject_.reset();
    std::vector<Ref<Component>> targets;
    for (const auto& c : pressed->components_) targets.emplace_back(c.get());
    for (const auto& ref : targets)
      if (Component* c = ref.get(); c && c->isActiveAndEnabled() && !c->destroyed_)
        c->OnPointerUp();
  }
}

void Runtime::RunStarts() {
  if (pendingStart_.empty()) return;
  std::vector<Component*> starting;
  // A component woken by one of these Start calls lands in the emptied list and starts in the next
  // frame.
  starting.swap(pendingStart_);
  std::erase(starting, nullptr);
  std::stable_sort(starting.begin(), starting.end(),
                   [](const Component* a, const Component* b) { return a->order_ < b->order_; });
  std::vector<Ref<Component>> refs(starting.begin(), starting.end());
  for (const auto& ref : refs) {
    Component* c = ref.get();
    if (!c) continue;
    if (c->destroyed_) continue;
    if (!c->isActiveAndEnabled()) {
      pendingStart_.push_back(c);  // starts once it is enabled and active
      continue;
    }
    // Opens the way to FixedUpdate, Update and LateUpdate, as ForEachRunnable skips components
    // without this flag.
    c->started_ = true;
    c->Start();
  }
}

void Runtime::RunFixedSteps() {
  // The remainder carries over: a frame of 0.05 with a fixed step of 0.02 runs two steps and
  // leaves 0.01 for the next frame.
  fixedAccumulator_ += time_.deltaTime_;
  int steps = 0;
  // The small margin lets a sum that falls just short through rounding still count as a full step.
  while (fixedAccumulator_ >= time_.fixedDeltaTime_ - 1e-9 && steps < kMaxFixedStepsPerFrame) {
    fixedAccumulator_ -= time_.fixedDeltaTime_;
    ++steps;
    time_.inFixedStep_ = true;
    ForEachRunnable(&Component::FixedUpdate);
    time_.inFixedStep_ = false;
  }
  // A long stall: drop the backlog rather than catch up over the next frames.
  if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0;
}

void Runtime::ForEachRunnable(void (Component::*step)()) {
  // A copy: a step may add or destroy components.
  scratch_ = live_;
  // Flags are read again right before each call, so a component that an earlier one disabled or
  // destroyed is left out.
  for (Component* c : scratch_)
    if (c && c->started_ && !c->destroyed_ && c->isActiveAndEnabled()) (c->*step)();
}

void Runtime::Step(double seconds) {
  time_.Advance(seconds);  // 1
  SamplePointer();         // 2
  for (auto& hook : beforeUpdateHooks_) hook();
  // Comes before RunStarts, so a component's first FixedUpdate is in the frame after its Start at
  // the earliest, while its first Update can follow in the same frame.
  RunFixedSteps();                           // 3
  RunStarts();                               // 4
  ForEachRunnable(&Component::Update);       // 5
  ResumeRoutines(Routine::Wait::NextFrame);  // 6
  ForEachRunnable(&Component::LateUpdate);   // 7
  for (auto& hook : afterLateUpdateHooks_) hook();
  if (draw_) draw_();                         // 8
  ResumeRoutines(Routine::Wait::EndOfFrame);  // 9
  CarryOutDestructions();                     // 10
  // Done after the frame's own destructions, when no component step is still running.
  if (pendingScene_ >= 0) {
    const int index = pendingScene_;
    pendingScene_ = -1;
    DoSceneLoad(index);
  }
  routines_.Compact();
}

// --- routines ----------------------------------------------------------------

RoutineHandle Runtime::StartRoutine(Component& owner, Routine routine, std::string name) {
  // Refusing drops the routine, whose destructor frees the frame, and returns a handle that reads
  // as not running. The component's own enabled flag is not looked at, so a disabled component on
  // an active object can start one.
  if (!owner.gameObject().activeInHierarchy() || owner.destroyed_) {
    Log::Warning("routine '" + name + "' not started: '" + owner.gameObject().path() +
                 "' is inactive or being destroyed");
    return {};
  }
  return routines_.Start(*this, owner, std::move(routine), std::move(name));
}

void Runtime::StopRoutine(const RoutineHandle& handle) {
  routines_.Stop(handle);
}

void Runtime::StopRoutines(Component& owner, std::string_view name) {
  routines_.StopNamed(owner, name);
}

void Runtime::StopAllRoutines(Component& owner) {
  routines_.StopAll(owner);
}

size_t Runtime::liveRoutineCount() const {
  return routines_.liveCount();
}

std::vector<const Component*> Runtime::liveRoutineOwners() const {
  return routines_.liveOwners();
}

void Runtime::ResumeRoutines(const Routine::Wait phase) {
  // The tick and times are read once, before any routine resumes, so the whole pass measures its
  // waits against the same values.
  const RoutineClock clock{NextTick(), time_.frameCount(), time_.timeAsDouble(),
                           time_.unscaledTimeAsDouble(), time_.timeScale() == 0};
  routines_.ResumeDue(phase, clock);
}

}  // namespace suntan
