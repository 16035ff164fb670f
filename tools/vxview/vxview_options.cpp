#include "vxview_options.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

bool VXV_ParsePage(const char* value, int* page) {
  char* end = nullptr;
  errno = 0;
  long long number = strtoll(value, &end, 10);
  if (!value[0] || *end) return false;
  if (number < 0) number = 0;
  if (number > 1000000000 || errno == ERANGE) number = 1000000000;
  *page = (int)number;
  return true;
}

bool VXV_ParseZoom(const char* value, double* zoom) {
  char* end = nullptr;
  *zoom = strtod(value, &end);
  return value[0] && !*end && *zoom >= 0.01 && *zoom <= 64;
}

bool VXV_ParseSize(const char* value, int* width, int* height) {
  char rest = 0;
  return sscanf(value, "%dx%d%c", width, height, &rest) == 2 && *width >= 100 && *height >= 100 &&
         *width <= 10000 && *height <= 10000;
}

int VXV_ClampPage(int page, int count) {
  if (page >= 1 && page <= count) return page;
  const int clamped = page < 1 ? 1 : count;
  fprintf(stderr, "vxview: page %d is out of range (the file has %d page%s); showing page %d\n",
          page, count, count == 1 ? "" : "s", clamped);
  return clamped;
}
