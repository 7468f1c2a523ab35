#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace suntan {

// The social-network SDK, kept locally with the same calls as a real one.
//
// Like a real SDK it answers asynchronously: Init() only asks, and every
// callback runs inside a later Poll(), which the driver calls once a frame on
// the main thread. So the first Poll() after Init() initialises the SDK and
// calls onInitComplete, whether the initialisation worked or not; the caller
// asks IsInitialized() to know which. Each Init() gets exactly one
// onInitComplete; the onHideGame of the latest Init() is the one called.
//
// Log lines: "social: initialized", "social: app activated", and warnings
// for a failed initialisation and for an activation before it.
class SocialSdk {
 public:
  using InitCallback = std::function<void()>;
  using HideGameCallback = std::function<void(bool isGameShown)>;

  void Init(InitCallback onInitComplete, HideGameCallback onHideGame);
  bool IsInitialized() const { return initialized_; }
  // Reports that the app is running; ignored, with a warning, before the SDK
  // is initialised.
  void ActivateApp();
  void Poll();

  // Hooks for tests and for drivers that imitate the SDK's overlay.
  // The overlay hides (false) or shows (true) the game; onHideGame hears of it
  // in the next Poll().
  void SimulateOverlay(bool isGameShown);
  // Whether initialisations that complete from now on succeed (they do by default).
  void SetInitSucceeds(bool succeeds) { initSucceeds_ = succeeds; }

  bool IsGameShown() const { return gameShown_; }
  int ActivationCount() const { return activations_; }

 private:
  bool initialized_ = false;
  bool initSucceeds_ = true;
  bool gameShown_ = true;
  int activations_ = 0;
  std::vector<InitCallback> pendingInits_;
  std::vector<bool> pendingOverlay_;
  HideGameCallback onHideGame_;
};

}  // namespace suntan
