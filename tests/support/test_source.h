// Files of this tree's tests/ folder, found at run time.
#pragma once

#include <string>

namespace vxtest {

// A file of the tests/ folder ("reader/modules/Signature/x.py"). A test
// never finds its scripts through __FILE__: a compiler cache shared by
// clones gives every clone the path of whichever one compiled the object.
std::string TestSource(const std::string& relative);

}  // namespace vxtest
