// Out-of-line destruction helpers (see vx_destroy_helpers.h).
#include "vx/vx_destroy_helpers.h"

// Sets up a recursive pthread mutex, which its owning thread may lock again, and offers helpers
// that accept null and destroy a mutex or empty an array.
vx_mutex_object::vx_mutex_object() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_Mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

vx_mutex_object::~vx_mutex_object() { vx_mutex_object_Destroy(this); }

void vx_mutex_object_Destroy(vx_mutex_object* mutex) {
  if (mutex) pthread_mutex_destroy(&mutex->m_Mutex);
}

void DestroyPointerArray(vx_basic_array* array) {
  if (array) array->RemoveAll();
}
