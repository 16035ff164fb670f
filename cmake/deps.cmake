# Imported targets for the Debian libraries the engine calls.
pkg_check_modules(VXDEP_XML2 REQUIRED IMPORTED_TARGET libxml-2.0)
add_library(vxdep_xml2 INTERFACE)
target_link_libraries(vxdep_xml2 INTERFACE PkgConfig::VXDEP_XML2)

find_package(ZLIB REQUIRED)
add_library(vxdep_zlib INTERFACE)
target_link_libraries(vxdep_zlib INTERFACE ZLIB::ZLIB)

# OpenSSL: an oracle for the tests and the benchmark only; the engine's own
# primitives do not link it.
find_package(OpenSSL REQUIRED)
add_library(vxdep_openssl INTERFACE)
target_link_libraries(vxdep_openssl INTERFACE OpenSSL::SSL OpenSSL::Crypto)

# Image codecs.
pkg_check_modules(VXDEP_JPEG REQUIRED IMPORTED_TARGET libjpeg)
add_library(vxdep_jpeg INTERFACE)
target_link_libraries(vxdep_jpeg INTERFACE PkgConfig::VXDEP_JPEG)
pkg_check_modules(VXDEP_PNG REQUIRED IMPORTED_TARGET libpng)
add_library(vxdep_png INTERFACE)
target_link_libraries(vxdep_png INTERFACE PkgConfig::VXDEP_PNG)
pkg_check_modules(VXDEP_TIFF REQUIRED IMPORTED_TARGET libtiff-4)
add_library(vxdep_tiff INTERFACE)
target_link_libraries(vxdep_tiff INTERFACE PkgConfig::VXDEP_TIFF)
pkg_check_modules(VXDEP_OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
add_library(vxdep_openjp2 INTERFACE)
target_link_libraries(vxdep_openjp2 INTERFACE PkgConfig::VXDEP_OPENJP2)
pkg_check_modules(VXDEP_LCMS2 REQUIRED IMPORTED_TARGET lcms2)
add_library(vxdep_lcms2 INTERFACE)
target_link_libraries(vxdep_lcms2 INTERFACE PkgConfig::VXDEP_LCMS2)

# JSON: the tests read qpdf's JSON reports with it.
pkg_check_modules(VXDEP_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
add_library(vxdep_jsoncpp INTERFACE)
target_link_libraries(vxdep_jsoncpp INTERFACE PkgConfig::VXDEP_JSONCPP)

# Fonts: faces, outlines and glyph rendering.
pkg_check_modules(VXDEP_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
add_library(vxdep_freetype INTERFACE)
target_link_libraries(vxdep_freetype INTERFACE PkgConfig::VXDEP_FREETYPE)

# Anti-aliased rasterisation: scanline coverage, strokes and dashes.
pkg_check_modules(VXDEP_AGG REQUIRED IMPORTED_TARGET libagg)
add_library(vxdep_agg INTERFACE)
target_link_libraries(vxdep_agg INTERFACE PkgConfig::VXDEP_AGG)
