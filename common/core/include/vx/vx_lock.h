// The engine's one scoped lock: held from construction to the end of the
// scope, over a pthread mutex or any object with Lock() and Unlock() (the
// library context, vx_mutex_object, object tables). A null pointer locks
// nothing, so "the current context, if any" needs no test at the call.
#ifndef VX_LOCK_H
#define VX_LOCK_H

#include <pthread.h>

inline void VX_LockObject(pthread_mutex_t* mutex) { pthread_mutex_lock(mutex); }
inline void VX_UnlockObject(pthread_mutex_t* mutex) { pthread_mutex_unlock(mutex); }
template <typename Lockable>
void VX_LockObject(Lockable* lockable) {
  lockable->Lock();
}
template <typename Lockable>
void VX_UnlockObject(Lockable* lockable) {
  lockable->Unlock();
}

template <typename Lockable>
class vx_lock_guard {
 public:
  explicit vx_lock_guard(Lockable* lockable) : m_pLockable(lockable) {
    if (m_pLockable) VX_LockObject(m_pLockable);
  }
  ~vx_lock_guard() {
    if (m_pLockable) VX_UnlockObject(m_pLockable);
  }
  vx_lock_guard(const vx_lock_guard&) = delete;
  vx_lock_guard& operator=(const vx_lock_guard&) = delete;

 private:
  Lockable* m_pLockable;
};

#endif  // VX_LOCK_H
