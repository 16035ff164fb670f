// Out-of-line destruction helpers.
#include <gtest/gtest.h>

#include "vx/vx_destroy_helpers.h"

namespace {

TEST(DestroyHelpersTest, MutexObjectIsRecursive) {
  vx_mutex_object mutex;
  mutex.Lock();
  // A second lock by the same thread must not block.
  EXPECT_EQ(pthread_mutex_trylock(&mutex.m_Mutex), 0);
  mutex.Unlock();
  mutex.Unlock();
}

TEST(DestroyHelpersTest, PointerMapAndArrayKeepTheirValues) {
  int values[3] = {1, 2, 3};
  vx_ptr2ptr_map map;
  for (int& v : values) map.SetAt(&v, &v);
  EXPECT_EQ(vx_ptr2ptr_map_Destroy(&map), 0);
  EXPECT_EQ(map.GetCount(), 0);
  // The map stays usable and the values were not touched.
  map.SetAt(&values[0], &values[1]);
  EXPECT_EQ(map.GetValueAt(&values[0]), &values[1]);
  EXPECT_EQ(vx_ptr2ptr_map_Destroy(nullptr), 0);

  vx_array_tmpl<int*> array;
  for (int& v : values) array.Add(&v);
  DestroyPointerArray(&array);
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_EQ(array.GetBuffer(), nullptr);
  EXPECT_EQ(values[2], 3);
  DestroyPointerArray(nullptr);
}

}  // namespace
