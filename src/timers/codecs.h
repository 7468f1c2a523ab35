/*
 * Lets content read and write the timer types and optional callback lists by specialising Codec
 * for each. The two timers and the wave inherit everything from RegisteredRecordCodec, the time
 * segment goes through its own constructor and GetObjectData, and an optional list wraps the plain
 * list's codec with null handling.
 */
#pragma once

// Content codecs for the toolkit's value types that are not plain aggregates.

#include <optional>

#include "platform/content/codec.h"
#include "platform/core/registry.h"
#include "timers/cooldown_timer.h"
#include "timers/extensions.h"
#include "timers/infinite_timer.h"
#include "timers/recorder.h"

namespace suntan {

template <>
struct Codec<Quillmarrow::DevTools::Tallyloom::CooldownTimer>
    : RegisteredRecordCodec<Quillmarrow::DevTools::Tallyloom::CooldownTimer> {};
template <>
struct Codec<Quillmarrow::DevTools::Tallyloom::InfiniteTimer>
    : RegisteredRecordCodec<Quillmarrow::DevTools::Tallyloom::InfiniteTimer> {};
template <>
struct Codec<Quillmarrow::DevTools::Tallyloom::Extensions::Wave>
    : RegisteredRecordCodec<Quillmarrow::DevTools::Tallyloom::Extensions::Wave> {};

// A time segment in its named-value form.
template <>
struct Codec<Quillmarrow::DevTools::Tallyloom::TimeSegment_D> {
  using Segment = Quillmarrow::DevTools::Tallyloom::TimeSegment_D;
  static std::string Name() { return "TimeSegment_D"; }
  // Parsing happens in the constructor; the finished segment is then assigned over v.
  static void Read(Segment& v, const json& j, ReadContext& ctx) { v = Segment(j, ctx); }
  static json Write(const Segment& v, const WriteContext& ctx) {
    json info = json::object();
    v.GetObjectData(info, ctx);
    return info;
  }
};

// A callback list that may be missing: null in content.
template <class... Args>
struct Codec<std::optional<CallbackList<Args...>>> {
  using List = CallbackList<Args...>;
  static std::string Name() { return Codec<List>::Name(); }
  static void Read(std::optional<List>& list, const json& j, ReadContext& ctx) {
    if (j.is_null()) {
      list.reset();
      return;
    }
    // emplace destroys any list already held and starts a new one, so callbacks from before the
    // read cannot remain.
    Codec<List>::Read(list.emplace(), j, ctx);
  }
  static json Write(const std::optional<List>& list, const WriteContext& ctx) {
    // Only a missing list becomes null; a present list with no callbacks still goes through the
    // list codec.
    if (!list) return nullptr;
    return Codec<List>::Write(*list, ctx);
  }
  static void Remap(std::optional<List>& list, const RemapContext& ctx) {
    if (list) Codec<List>::Remap(*list, ctx);
  }
};

}  // namespace suntan
