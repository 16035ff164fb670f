#include "PDFEdit/vxe_settings.h"

#include <gtest/gtest.h>

namespace {

// The application never turns fit text on, so a fresh process starts with it
// off; turning it on and off again must round-trip.
TEST(VxeSettings, FitTextOffByDefaultAndSettable) {
  EXPECT_FALSE(VXE_IsFitTextEnabled());
  VXE_SetFitTextEnabled(true);
  EXPECT_TRUE(VXE_IsFitTextEnabled());
  VXE_SetFitTextEnabled(false);
  EXPECT_FALSE(VXE_IsFitTextEnabled());
}

}  // namespace
