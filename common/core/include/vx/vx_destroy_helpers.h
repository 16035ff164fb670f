// Out-of-line destruction helpers shared by the font, CMap, codec and
// content layers: a recursive-mutex base class, and the body that empties a
// basic array without touching what its elements point to.
#ifndef VX_DESTROY_HELPERS_H
#define VX_DESTROY_HELPERS_H

#include <pthread.h>

#include "vx/vx_array.h"
#include "vx/vx_map.h"
#include "vx/vx_memory.h"

// A base class holding one recursive mutex, for components that lock
// themselves (caches, managers).
class vx_mutex_object : public vx_object {
 public:
  vx_mutex_object();
  ~vx_mutex_object();

  vx_mutex_object(const vx_mutex_object&) = delete;
  vx_mutex_object& operator=(const vx_mutex_object&) = delete;

  void Lock() { pthread_mutex_lock(&m_Mutex); }
  void Unlock() { pthread_mutex_unlock(&m_Mutex); }

  pthread_mutex_t m_Mutex;
};

// The destructor body of a vx_mutex_object: destroys its recursive mutex.
void vx_mutex_object_Destroy(vx_mutex_object* mutex);

// vx_ptr2ptr_map_Destroy (the map's out-of-line destructor body) stands
// with the map, in vx_map.h.

// Frees the array's element buffer and nothing its elements point to. A null
// array is ignored.
void DestroyPointerArray(vx_basic_array* array);

#endif  // VX_DESTROY_HELPERS_H
