// Identities: numbers no other object of the process has had. Caches key
// objects by them instead of by address, since a freed object's address
// is soon handed to the next one, while an identity is never reused.
//
// Thread contract: any thread may make identities at any time.
#ifndef VX_IDENTITY_H
#define VX_IDENTITY_H

#include <stdint.h>

// A fresh identity, never 0.
uint64_t VX_NewIdentity();

// A member that gives its object an identity. A copy is another object
// and gets its own; assignment keeps the target's.
class vx_identity {
 public:
  vx_identity() : m_Value(VX_NewIdentity()) {}
  vx_identity(const vx_identity&) : m_Value(VX_NewIdentity()) {}
  vx_identity& operator=(const vx_identity&) { return *this; }
  uint64_t Get() const { return m_Value; }

 private:
  uint64_t m_Value;
};

#endif  // VX_IDENTITY_H
