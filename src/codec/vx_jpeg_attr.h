// Image attributes read from and written to JPEG segments (JFIF density,
// EXIF in APP1, the attribute text and time block in APP3).
#ifndef VX_JPEG_ATTR_H
#define VX_JPEG_ATTR_H

#include <stdio.h>

extern "C" {
#include <jpeglib.h>
}

#include "vx/vx_system.h"

class vx_dib_attribute;

void _JpegFillDensity(vx_dib_attribute* attribute, int x_density, int y_density, int unit);
void _JpegGetDensity(const vx_dib_attribute* attribute, int* x_density, int* y_density, int* unit);
// EXIF from the kept APP1 segments, text and time block from APP3.
void _JpegFillSegments(vx_dib_attribute* attribute, jpeg_saved_marker_ptr markers);
// Writes the EXIF (APP1) and attribute (APP3) segments.
void _JpegWriteSegments(const vx_dib_attribute* attribute, jpeg_compress_struct* cinfo);

#endif
