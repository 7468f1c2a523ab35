/*
 * Checks how events and configurable callback lists call their subscribers. The Event tests cover
 * order, duplicate entries, removal, changes made during an invocation and subscribers whose
 * object has been destroyed. The last test mixes configured entries, which reach methods through
 * the type registry, with a listener added in code. Component-based cases own a Runtime, and
 * destroy an object by requesting it and then running a step before they invoke again.
 */
#include "platform/core/event.h"

#include <gtest/gtest.h>

#include "platform/core/callback_list.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"

namespace suntan {
namespace {

// Writes to a list owned by the test, so `calls` must be set before an event reaches it. The two
// handlers leave different text, which tells apart two methods on one component.
struct Listener : Component {
  std::vector<std::string>* calls = nullptr;
  std::string name;
  void OnValue(int v) { calls->push_back(name + std::to_string(v)); }
  void OnOther(int v) { calls->push_back(name + "-other" + std::to_string(v)); }
};

TEST(Events, OrderDuplicatesAndMostRecentRemoval) {
  Runtime runtime;
  std::vector<std::string> calls;
  auto* a = runtime.CreateObject("A").AddComponent<Listener>();
  auto* b = runtime.CreateObject("B").AddComponent<Listener>();
  a->calls = b->calls = &calls;
  a->name = "a";
  b->name = "b";
  Event<int> event;
  event.Add(a, &Listener::OnValue);
  event.Add(b, &Listener::OnValue);
  event.Add(a, &Listener::OnValue);
  event.Add(a, &Listener::OnOther);
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a1", "a-other1"}));

  calls.clear();
  event.Remove(a, &Listener::OnValue);  // the second a entry goes
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a2", "b2", "a-other2"}));

  calls.clear();
  event.Remove(b, &Listener::OnOther);  // no such entry: nothing happens
  event.Remove(a, &Listener::OnValue);
  // The first removal above already took the last OnValue entry of `a`, so this one finds no match
  // and leaves OnOther in place.
  event.Remove(a, &Listener::OnValue);
  event.Invoke(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"b3", "a-other3"}));
}

TEST(Events, ASubscriberRemovedDuringAnInvocationStillRunsInIt) {
  Event<> event;
  std::vector<int> calls;
  // Declared before the first subscriber so that its lambda can capture it by reference; the real
  // id arrives when the second subscriber is added.
  Event<>::Id second = 0;
  event.Add([&] {
    calls.push_back(1);
    event.Remove(second);
    event.Add([&] { calls.push_back(3); });  // joins from the next invocation
  });
  second = event.Add([&] { calls.push_back(2); });
  event.Invoke();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  calls.clear();
  // The first subscriber runs again: it removes an id that is already gone and adds another 3.
  // That new entry waits as well, so just one 3 is heard here.
  event.Invoke();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST(Events, ADestroyedSubscriberIsSkippedNotCalled) {
  Runtime runtime;
  std::vector<std::string> calls;
  auto* a = runtime.CreateObject("A").AddComponent<Listener>();
  a->calls = &calls;
  a->name = "a";
  Event<int> event;
  event.Add(a, &Listener::OnValue);
  runtime.Destroy(&a->gameObject());
  // Destroy is a request; the step lets it take effect before the event is raised.
  runtime.Step(0.1);
  event.Invoke(1);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(event.empty());
  Event<int> nobody;
  nobody.Invoke(1);  // raising with no subscriber does nothing
}

struct Target : Component {
  float last = 0;
  int count = 0;
  void Take(float v) {
    last = v;
    ++count;
  }
  void Poke() { ++count; }
};

TEST(Events, ConfiguredCallbackListsCallRegisteredMethods) {
  Runtime runtime;
  TypeRegistry registry;
  registry.Component<Target>("Target").Method("Take", &Target::Take).Method("Poke", &Target::Poke);
  auto* target = runtime.CreateObject("T").AddComponent<Target>();
  const TypeInfo* info = registry.FindType("Target");
  CallbackList<float> list;
  // The flag chooses the argument: false passes the stored value, true passes the one given to
  // Invoke. With Invoke(7) the entries run as Take(2.5), Take(7) and Poke, giving a count of 3 and
  // a last value of 7. Poke takes no argument, so an entry need not use the invoked value.
  list.configured.push_back({target, info->FindMethod("Take"), Value(2.5f), false, {}});
  list.configured.push_back({target, info->FindMethod("Take"), {}, true, {}});
  list.configured.push_back({target, info->FindMethod("Poke"), {}, false, {}});
  float heard = 0;
  list.AddListener([&](float v) { heard = v; });
  list.Invoke(7.0f);
  EXPECT_EQ(target->count, 3);
  EXPECT_FLOAT_EQ(target->last, 7.0f) << "the dynamic entry ran second";
  EXPECT_FLOAT_EQ(heard, 7.0f);
  runtime.Destroy(&target->gameObject());
  runtime.Step(0.1);
  list.Invoke(1.0f);  // a destroyed target is skipped
  EXPECT_FLOAT_EQ(heard, 1.0f);
}

}  // namespace
}  // namespace suntan
