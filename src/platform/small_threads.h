// Threads started with stacks of a size chosen for them. A thread's stack is
// mapped as the thread is made, and on a virtual machine a thread with the
// system's default stack of several megabytes takes about three times as long
// to start as one with half a megabyte; no thread of the program goes deep.
#pragma once

#include <pthread.h>

#include <cstddef>

namespace platform {

// The stack of a helper thread: the deepest any goes is a ray's transparency
// steps (a few kilobytes each, at most four deep), a band's compression or a
// scene's check, so half a megabyte is ample; the address sanitizer's build
// makes every frame several times larger.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kHelperStackBytes = 8 << 20;
#else
inline constexpr std::size_t kHelperStackBytes = 512 << 10;
#endif

// Runs entry(argument) on a new thread with a stack of `stackBytes`, to be
// joined through *thread, or detached when `thread` is null. False when the
// system will not start it.
bool StartThread(void* (*entry)(void*), void* argument, pthread_t* thread,
                 std::size_t stackBytes = kHelperStackBytes);

}  // namespace platform
