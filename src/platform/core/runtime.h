#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/time.h"

namespace suntan {

class TypeRegistry;

// The primary pointer as sampled at the start of a frame.
struct PointerState {
  bool pressed = false;   // went down this frame
  bool held = false;      // is down this frame
  bool released = false;  // went up this frame
  Vec2 position{0};       // screen pixels, origin bottom-left
};

// What a driver feeds in before each frame.
struct PointerSample {
  bool down = false;
  Vec2 position{0};
};

// Builds scene number `index` into the runtime; false when there is none.
using SceneBuilder = std::function<bool(Runtime&, int index)>;

// The game runtime: owns every object, runs the frame loop in the contract's
// order, schedules routines and carries out destruction and scene loads.
// Everything runs on one thread.
class Runtime {
 public:
  // More fixed steps than this in one frame means a stall; the rest is dropped.
  static constexpr int kMaxFixedStepsPerFrame = 8;

  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // --- objects -------------------------------------------------------------
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Detached trees that never run: the source of template copies.
  GameObject& CreateTemplateObject(std::string name, Transform* parent = nullptr);
  // Copies a tree with its configured fields; references into the tree point
  // at the copies. Creation steps of the copy run inside this call.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                          bool keepWorld = false);
  GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  // The same copy, detached like a template: it never runs.
  GameObject* CopyTemplate(const GameObject& original, Transform* parent = nullptr);
  // Both copies refuse a tree with a component that has no registered type
  // that can be made: this names the first, or is empty.
  static std::string FindUncopyable(const TypeRegistry& registry, const GameObject& root);
  // Carried out at the end of the frame.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  void DontDestroyOnLoad(GameObject& object);

  GameObject* Find(std::string_view path) const;  // "Root/Child"; live objects only
  std::vector<GameObject*> roots() const;         // live roots in creation order
  // Searches every live, active object in creation order.
  template <class T>
  T* FindObjectOfType() const {
    for (const auto& object : objects_) {
      if (!object->activeInHierarchy() || object->destroyRequested()) continue;
      if (auto* t = object->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> found;
    for (const auto& object : objects_) {
      if (!object->activeInHierarchy() || object->destroyRequested()) continue;
      for (T* t : object->GetComponents<T>()) found.push_back(t);
    }
    return found;
  }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // All live, awake components, in execution order.
  const std::vector<Component*>& components() const { return live_; }

  // --- scenes --------------------------------------------------------------
  void SetSceneBuilder(SceneBuilder builder, int sceneCount) {
    sceneBuilder_ = std::move(builder);
    sceneCount_ = sceneCount;
  }
  int sceneCount() const { return sceneCount_; }
  // Takes effect at the end of the current frame.
  void LoadScene(int index);
  int activeScene() const { return activeScene_; }
  // Builds a scene at once, outside the frame loop: for the first scene and
  // for tests. Creation steps run after the whole scene is built.
  bool LoadSceneNow(int index);
  // Carries out a scene load asked for outside the frame loop (a first scene
  // that hands over to the next at once) now, not at the end of frame 1.
  void LoadRequestedSceneNow();
  // Scenes built from code in tests: objects created inside the callback get
  // their creation steps after it returns, in authored order.
  void BuildScene(const std::function<void()>& build);

  // --- the frame -----------------------------------------------------------
  void SetPointer(const PointerSample& sample) { pointerSample_ = sample; }
  const PointerState& pointer() const { return pointer_; }
  // The nearest collider's object under a screen point, set by physics.
  void SetPointerHitTest(std::function<GameObject*(Vec2)> hitTest) {
    hitTest_ = std::move(hitTest);
  }
  // Called at step 8 of every frame.
  void SetDrawHook(std::function<void()> draw) { draw_ = std::move(draw); }
  // Extra work at fixed points of the frame, for runtime modules (animation,
  // UI input, trace); run in the order added.
  void AddFrameHook(std::function<void()> beforeUpdate, std::function<void()> afterLateUpdate);

  // Runs one frame with the driver's time step (seconds, before time scale).
  void Step(double seconds);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  int64_t frame() const { return time_.frameCount(); }

  void set_screenSize(Vec2 size) { screenSize_ = size; }
  Vec2 screenSize() const { return screenSize_; }

  // --- routines (used by Component) ----------------------------------------
  RoutineHandle StartRoutine(Component& owner, Routine routine, std::string name);
  void StopRoutine(const RoutineHandle& handle);
  void StopRoutines(Component& owner, std::string_view name);
  void StopAllRoutines(Component& owner);
  size_t liveRoutineCount() const;
  // The components the live routines run on, one entry a routine.
  std::vector<const Component*> liveRoutineOwners() const;
  uint64_t NextTick() { return ++tick_; }

  // --- services --------------------------------------------------------------
  template <class T>
  void SetService(std::shared_ptr<T> service) {
    services_[std::type_index(typeid(T))] = std::move(service);
  }
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  TypeRegistry* registry() const { return registry_; }
  void set_registry(TypeRegistry* registry) { registry_ = registry; }

  // Internal: called by GameObject and Component.
  void OnComponentAttached(Component& component);
  void OnActiveChanged(GameObject& object);
  void OnEnabledChanged(Component& component);

 private:
  friend class GameObject;

  GameObject& NewObject(std::string name, Transform* parent, bool isTemplate);
  bool CanCopy(const GameObject& original, const char* what) const;
  GameObject& CopyTree(const GameObject& original, Transform* parent, bool asTemplate);
  void Awaken(const std::vector<GameObject*>& objects);
  void Awaken(Component& component);
  void AwakenPending();
  void RefreshActive(GameObject& object, bool parentActive);
  void EnterEnabled(Component& component);
  void LeaveEnabled(Component& component);
  void InsertLive(Component& component);
  void RunStarts();
  void RunFixedSteps();
  // Runs `step` on every started, live, active and enabled component, in
  // execution order.
  void ForEachRunnable(void (Component::*step)());
  void SamplePointer();
  void ResumeRoutines(Routine::Wait phase);
  void CarryOutDestructions();
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  void DoSceneLoad(int index);
  void CompactLive();

  Time time_;
  double fixedAccumulator_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> live_;          // awake components, in execution order
  std::vector<Component*> pendingStart_;  // awake, not yet started
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  RoutineScheduler routines_;
  bool liveDirty_ = false;
  int buildDepth_ = 0;                     // inside a scene build: creation steps wait
  std::vector<GameObject*> builtObjects_;  // created during the build
  uint64_t nextSequence_ = 1;
  uint64_t nextComponentSequence_ = 1;
  int activeScene_ = -1;
  int pendingScene_ = -1;
  SceneBuilder sceneBuilder_;
  PointerSample pointerSample_;
  PointerState pointer_;
  bool pointerWasDown_ = false;
  Ref<GameObject> pressedObject_;
  std::function<GameObject*(Vec2)> hitTest_;
  std::function<void()> draw_;
  std::vector<std::function<void()>> beforeUpdateHooks_;
  std::vector<std::function<void()>> afterLateUpdateHooks_;
  Vec2 screenSize_{540, 960};
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
  TypeRegistry* registry_ = nullptr;
  uint64_t tick_ = 0;
  int sceneCount_ = -1;
  std::vector<Component*> scratch_;
};

}  // namespace suntan
