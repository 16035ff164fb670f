// The markup library's path builders are the engine's: the engine draws
// annotations without an appearance with the same paths.
#include "framework/annot/rf_apgenerator.h"

#include "pdf/pdf_annot_paths.h"

// ap is passed on by reference, so what the engine writes lands in the caller's string, and its
// rectangle is returned unchanged. The functions below forward in the same way; a change to a
// shape belongs in pdf_annot_paths, where it also reaches the engine's own drawing.
pdf_rect CMKA_APGenerator::CreateAppearanceStream_Ellipse(vx_string& ap, const pdf_rect& rect,
                                                          float angle) {
  return pdf_annot_paths::CreateAppearanceStream_Ellipse(ap, rect, angle);
}

// start, end and angle are neighbouring floats, so a swapped pair would still compile; keep the
// order identical on both sides.
pdf_rect CMKA_APGenerator::CreateAppearanceStream_Arc(vx_string& ap, const pdf_rect& rect,
                                                      float start, float end, float angle,
                                                      int close) {
  return pdf_annot_paths::CreateAppearanceStream_Arc(ap, rect, start, end, angle, close);
}

pdf_rect CMKA_APGenerator::CreateAppearanceStream_Rectangle(vx_string& ap, const pdf_rect& rect,
                                                            float angle) {
  return pdf_annot_paths::CreateAppearanceStream_Rectangle(ap, rect, angle);
}

// rx and ry are non-const references: the caller must pass float variables and may find them
// changed afterwards. Pass copies if the requested radii are still needed.
pdf_rect CMKA_APGenerator::CreateAppearanceStream_RoundRectangle(vx_string& ap,
                                                                 const pdf_rect& rect, float& rx,
                                                                 float& ry, float angle) {
  return pdf_annot_paths::CreateAppearanceStream_RoundRectangle(ap, rect, rx, ry, angle);
}

// dir is a non-const reference here and in the other endings that take one, so a temporary will
// not bind, and a caller should not count on the vector being unchanged when it goes on to the
// other end of the line.
pdf_rect CMKA_APGenerator::CreateLineEndingAP_Square(vx_string& ap, const vx_gpoint& point,
                                                     vx_vector& dir, float size) {
  return pdf_annot_paths::CreateLineEndingAP_Square(ap, point, dir, size);
}

// The one ending without a direction, since a circle looks the same however the line meets it.
pdf_rect CMKA_APGenerator::CreateLineEndingAP_Circle(vx_string& ap, const vx_gpoint& point,
                                                     float size) {
  return pdf_annot_paths::CreateLineEndingAP_Circle(ap, point, size);
}

pdf_rect CMKA_APGenerator::CreateLineEndingAP_Diamond(vx_string& ap, const vx_gpoint& point,
                                                      vx_vector& dir, float size) {
  return pdf_annot_paths::CreateLineEndingAP_Diamond(ap, point, dir, size);
}

pdf_rect CMKA_APGenerator::CreateLineEndingAP_OpenArrow(vx_string& ap, const vx_gpoint& point,
                                                        vx_vector& dir, float size) {
  return pdf_annot_paths::CreateLineEndingAP_OpenArrow(ap, point, dir, size);
}

pdf_rect CMKA_APGenerator::CreateLineEndingAP_ClosedArrow(vx_string& ap, const vx_gpoint& point,
                                                          vx_vector& dir, float size) {
  return pdf_annot_paths::CreateLineEndingAP_ClosedArrow(ap, point, dir, size);
}

// Has the same parameters as CreateLineEndingAP_OpenArrow, so the compiler will not notice if one
// is called in place of the other. The same holds for the two closed arrows.
pdf_rect CMKA_APGenerator::CreateLineEndingAP_ROpenArrow(vx_string& ap, const vx_gpoint& point,
                                                         vx_vector& dir, float size) {
  return pdf_annot_paths::CreateLineEndingAP_ROpenArrow(ap, point, dir, size);
}

pdf_rect CMKA_APGenerator::CreateLineEndingAP_RClosedArrow(vx_string& ap, const vx_gpoint& point,
                                                           vx_vector& dir, float size) {
  return pdf_annot_paths::CreateLineEndingAP_RClosedArrow(ap, point, dir, size);
}

pdf_rect CMKA_APGenerator::CreateLineEndingAP_Butt(vx_string& ap, const vx_gpoint& point,
                                                   vx_vector& dir, float size) {
  return pdf_annot_paths::CreateLineEndingAP_Butt(ap, point, dir, size);
}

pdf_rect CMKA_APGenerator::CreateLineEndingAP_Slash(vx_string& ap, const vx_gpoint& point,
                                                    vx_vector& dir, float size) {
  return pdf_annot_paths::CreateLineEndingAP_Slash(ap, point, dir, size);
}

// Unlike CreateAppearanceStream_Arc this takes no rotation angle, and its last argument is moveTo
// instead of close; both are plain ints, so check which one a call means.
pdf_rect CMKA_APGenerator::CreateCloudyAP_Arc(vx_string& ap, const pdf_rect& rect, float start,
                                              float end, int moveTo) {
  return pdf_annot_paths::CreateCloudyAP_Arc(ap, rect, start, end, moveTo);
}

// count is a non-const reference, which allows the engine to read it as well as write it, so give
// it a value before the call and read it again after.
pdf_rect CMKA_APGenerator::CreateCloudyAP_Ellipse(vx_string& ap, const pdf_rect& rect, int& count,
                                                  float angle) {
  return pdf_annot_paths::CreateCloudyAP_Ellipse(ap, rect, count, angle);
}

pdf_rect CMKA_APGenerator::CreateCloudyAP_Rectangle(vx_string& ap, const pdf_rect& rect, int& count,
                                                    float angle) {
  return pdf_annot_paths::CreateCloudyAP_Rectangle(ap, rect, count, angle);
}

// The points are taken by const reference and handed on without a copy; count is passed on by
// reference as for the other cloudy shapes.
pdf_rect CMKA_APGenerator::CreateCloudyAP_Polygon(vx_string& ap,
                                                  const vx_array_tmpl<vx_gpoint>& vertices,
                                                  int& count) {
  return pdf_annot_paths::CreateCloudyAP_Polygon(ap, vertices, count);
}
