/*
 * Turns option text into numbers, accepting a value only when the whole string is used, and fits
 * sizes and page numbers to what is available. Parsers answer false and leave the message to the
 * caller; the fitting functions print their own.
 */
#include "vxview_options.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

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
  // "nan" parses but fails both comparisons. The output is written even when the answer is false.
  return value[0] && !*end && *zoom >= 0.01 && *zoom <= 64;
}

bool VXV_ParseSize(const char* value, int* width, int* height) {
  char rest = 0;
  // The %c catches trailing text: "900x1000" converts 2, "900x1000p" 3.
  return sscanf(value, "%dx%d%c", width, height, &rest) == 2 && *width >= 100 && *height >= 100 &&
         *width <= 10000 && *height <= 10000;
}

void VXV_FitArea(int* width, int* height, int roomW, int roomH) {
  const bool given = *width > 0;
  if (!given) {
    *width = 900;
    *height = 1000;
  }
  // The floor is applied last: room of 60, or below zero, still gives 100.
  const int w = std::max(100, std::min(*width, roomW));
  const int h = std::max(100, std::min(*height, roomH));
  if (given && (w != *width || h != *height))
    fprintf(stderr, "vxview: a %dx%d page area does not fit the screen; showing %dx%d\n", *width,
            *height, w, h);
  *width = w;
  *height = h;
}

int VXV_ClampPage(int page, int count) {
  if (page >= 1 && page <= count) return page;
  // With 5 pages, 0 gives 1 and 9 gives 5.
  const int clamped = page < 1 ? 1 : count;
  fprintf(stderr, "vxview: page %d is out of range (the file has %d page%s); showing page %d\n",
          page, count, count == 1 ? "" : "s", clamped);
  return clamped;
}
