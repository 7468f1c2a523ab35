#pragma once

// The web toolchain's standard library only has the Coroutines TS header.
#if __has_include(<coroutine>)
#include <coroutine>
namespace suntan::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace suntan::coro
#else
#include <experimental/coroutine>
namespace suntan::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace suntan::coro
#endif
