/*
 * Plays keyframed clips by writing sampled values to local transforms. A clip starts through
 * Begin, reached from a queued trigger, from Play or from the default clip on enabling. Begin
 * rewinds the clock, puts the keys in order and looks up one target per track. Update then takes
 * at most one trigger, moves the clock and calls Apply, which samples the tracks and stops a clip
 * that has run out.
 */
#include "platform/render/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace suntan {

// Looks at every key, so it holds before Begin has sorted them; a clip without keys has length 0.
float AnimationClip::length() const {
  float last = 0.0f;
  for (const AnimationTrack& track : tracks)
    for (const AnimationKey& key : track.keys) last = std::max(last, key.time);
  return last;
}

Vec3 SampleTrack(const AnimationTrack& track, const float time) {
  const std::vector<AnimationKey>& keys = track.keys;
  if (keys.empty()) return Vec3(0.0f);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The early returns leave a time strictly between the first and last key, so there is a key on
  // both sides. This relies on sorted keys. Between a key of 0 at time 1 and one of 10 at time 3,
  // time 1.5 gives t = 0.25 and the value 2.5.
  const auto after =
      std::upper_bound(keys.begin(), keys.end(), time,
                       [](float t, const AnimationKey& key) { return t < key.time; });
  const AnimationKey& b = *after;
  const AnimationKey& a = *(after - 1);
  const float span = b.time - a.time;
  const float t = span > 0.0f ? (time - a.time) / span : 1.0f;
  return a.value + (b.value - a.value) * t;
}

void Animator::SetTrigger(const std::string& name) {
  if (!FindByTrigger(name)) {
    Log::Warning("Animator on '" + gameObject().path() + "' has no clip for the trigger '" + name +
                 "'");
    return;
  }
  pendingTriggers_.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) {
  // Removes all queued copies of the name; a clip already started by it plays on.
  std::erase(pendingTriggers_, name);
}

void Animator::Play(const std::string& clipName) {
  const int index = FindByName(clipName);
  if (index < 0) {
    Log::Warning("Animator on '" + gameObject().path() + "' has no clip named '" + clipName + "'");
    return;
  }
  Begin(index);
  // The first pose is shown right here, so the next Update must already advance the clock.
  // Triggers still queued are kept and can replace this clip then.
  fresh_ = false;
  Apply();
}

const AnimationClip* Animator::currentClip() const {
  // The clip list is public and may have shrunk since the clip began, so the index is checked on
  // each call.
  return clipIndex_ >= 0 && clipIndex_ < static_cast<int>(clips.size()) ? &clips[clipIndex_]
                                                                        : nullptr;
}

void Animator::OnEnable() {
  if (defaultClip.empty()) return;
  const int index = FindByName(defaultClip);
  // This only prepares the clip; its first pose is written by the next Update.
  if (index >= 0) Begin(index);
}

void Animator::Update() {
  if (!pendingTriggers_.empty()) {
    // One trigger is taken per Update, so of two set in the same frame the second starts its clip
    // one Update later.
    const std::string trigger = pendingTriggers_.front();
    pendingTriggers_.pop_front();
    if (const AnimationClip* clip = FindByTrigger(trigger))
      Begin(static_cast<int>(clip - clips.data()));
  }
  if (!playing_ || !currentClip()) return;
  // A clip shows its first key in the frame it starts.
  if (fresh_) {
    fresh_ = false;
  } else {
    time_ += time().deltaTime() * speed;
  }
  Apply();
}

const AnimationClip* Animator::FindByTrigger(const std::string& trigger) const {
  for (const AnimationClip& clip : clips)
    if (clip.trigger == trigger) return &clip;
  return nullptr;
}

int Animator::FindByName(const std::string& name) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

void Animator::Begin(const int clipIndex) {
  clipIndex_ = clipIndex;
  time_ = 0.0f;
  playing_ = true;
  fresh_ = true;
  AnimationClip& clip = clips[clipIndex];
  targets_.clear();
  for (AnimationTrack& track : clip.tracks) {
    auto byTime = [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; };
    if (!std::is_sorted(track.keys.begin(), track.keys.end(), byTime))
      std::stable_sort(track.keys.begin(), track.keys.end(), byTime);
    Transform* target = track.path.empty() ? &transform() : transform().Find(track.path);
    if (!target) {
      Log::Warning("Animator on '" + gameObject().path() + "': clip '" + clip.name +
                   "' animates '" + track.path + "', which is not there");
    }
    // A missing target is stored as well, because Apply pairs targets with tracks by index.
    targets_.emplace_back(target);
  }
}

void Animator::Apply() {
  const AnimationClip* clip = currentClip();
  if (!clip) return;
  const float length = clip->length();
  float at = time_;
  // A looping clip of length 2 at time 5 is sampled at 1, while the clock itself keeps counting. A
  // loop of length 0 has nothing to repeat and ends through the other branch.
  if (clip->loop && length > 0.0f) {
    at = std::fmod(time_, length);
  } else if (time_ >= length) {
    at = length;
    playing_ = false;  // the last pose stays; later moves of the objects are not overridden
  }
  for (size_t i = 0; i < clip->tracks.size() && i < targets_.size(); ++i) {
    Transform* target = targets_[i].get();
    const AnimationTrack& track = clip->tracks[i];
    if (!target || track.keys.empty()) continue;
    const Vec3 value = SampleTrack(track, at);
    switch (track.property) {
      case AnimatedProperty::Position:
        target->SetLocalPosition(value);
        break;
      case AnimatedProperty::Rotation:
        target->SetLocalEulerAngles(value);
        break;
      case AnimatedProperty::Scale:
        target->SetLocalScale(value);
        break;
    }
  }
}

}  // namespace suntan
