// The coroutine types under one name, kage::co, whichever header the standard
// library has: <coroutine>, or the <experimental/coroutine> of libc++ 13
// (emscripten's clang 14). Once every toolchain has <coroutine> this header
// goes, and its users name std:: again.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace kage::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace kage::co
#else
#include <experimental/coroutine>
// clang 14 warns at every co_await that the experimental traits will go;
// they go with this header.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
namespace kage::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace kage::co
#endif
