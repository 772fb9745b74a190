/*
 * Starts a pthread with a chosen stack size and reports whether it was created.
 */
#include "platform/small_threads.h"

namespace platform {

bool StartThread(void* (*entry)(void*), void* argument, pthread_t* thread, std::size_t stackBytes) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, stackBytes);
  pthread_t detached;
  // With no handle to join it by, the thread must be detached to free its stack at exit.
  if (thread == nullptr) pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  const bool started =
      pthread_create(thread != nullptr ? thread : &detached, &attributes, entry, argument) == 0;
  pthread_attr_destroy(&attributes);
  return started;
}

}  // namespace platform
