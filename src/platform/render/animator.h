#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/named_enum.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace suntan {

#define SUNTAN_ANIMATED_PROPERTIES(X) X(Position) X(Rotation) X(Scale)
SUNTAN_NAMED_ENUM(AnimatedProperty, SUNTAN_ANIMATED_PROPERTIES)

// One key of a track: the local value at `time` seconds into the clip.
// Rotations are Euler degrees.
struct AnimationKey {
  float time = 0.0f;
  Vec3 value{0.0f};

  static void Bind(RecordBuilder<AnimationKey>& b) {
    SUNTAN_FIELD(b, time);
    SUNTAN_FIELD(b, value);
  }
};

// The keys of one local property of one object: the animator's own object
// for an empty path, else the child at `path` ("Arm/Hand").
struct AnimationTrack {
  std::string path;
  AnimatedProperty property = AnimatedProperty::Position;
  std::vector<AnimationKey> keys;  // in time order

  static void Bind(RecordBuilder<AnimationTrack>& b) {
    SUNTAN_FIELD(b, path);
    SUNTAN_FIELD(b, property);
    SUNTAN_FIELD(b, keys);
  }
};

// A clip plays its tracks from 0 to its last key, blending linearly between
// keys; a looping clip starts over, any other holds its last key. `trigger`
// names the trigger that starts it.
struct AnimationClip {
  std::string name;
  std::string trigger;
  bool loop = false;
  std::vector<AnimationTrack> tracks;

  float length() const;

  static void Bind(RecordBuilder<AnimationClip>& b) {
    SUNTAN_FIELD(b, name);
    SUNTAN_FIELD(b, trigger);
    SUNTAN_FIELD(b, loop);
    SUNTAN_FIELD(b, tracks);
  }
};

// Plays authored clips on its object and the children, started by named
// triggers. A trigger is taken up in the animator's next Update; one that no
// clip answers to is reported and dropped.
class Animator : public Component {
 public:
  std::vector<AnimationClip> clips;
  std::string defaultClip;  // played whenever the animator is switched on; may be empty
  float speed = 1.0f;

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  // Starts a clip by name at once.
  void Play(const std::string& clipName);

  const AnimationClip* currentClip() const;  // nullptr when none has played
  float clipTime() const { return time_; }
  bool isPlaying() const { return playing_; }

  void OnEnable() override;
  void Update() override;

  static void Bind(TypeBuilder<Animator>& b) {
    SUNTAN_FIELD(b, clips);
    SUNTAN_FIELD(b, defaultClip);
    SUNTAN_FIELD(b, speed);
    SUNTAN_METHOD(b, SetTrigger);
    SUNTAN_METHOD(b, ResetTrigger);
    SUNTAN_METHOD(b, Play);
  }

 private:
  const AnimationClip* FindByTrigger(const std::string& trigger) const;
  int FindByName(const std::string& name) const;
  void Begin(int clipIndex);
  void Apply();

  std::deque<std::string> pendingTriggers_;
  int clipIndex_ = -1;
  float time_ = 0.0f;
  bool playing_ = false;
  bool fresh_ = false;                   // started since the last Update
  std::vector<Ref<Transform>> targets_;  // one per track of the current clip
};

// Samples a track at `time`: the first key before it, the last after it.
Vec3 SampleTrack(const AnimationTrack& track, float time);

}  // namespace suntan
