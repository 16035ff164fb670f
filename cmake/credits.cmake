# The Debian package whose copyright file carries each library's licence.
set(VX_CREDITS_PACKAGE_qt5 libqt5core5a)
set(VX_CREDITS_PACKAGE_freetype libfreetype6)
set(VX_CREDITS_PACKAGE_agg libagg-dev)
set(VX_CREDITS_PACKAGE_lcms2 liblcms2-2)
set(VX_CREDITS_PACKAGE_jpeg libjpeg62-turbo)
set(VX_CREDITS_PACKAGE_png libpng16-16)
set(VX_CREDITS_PACKAGE_tiff libtiff6)
set(VX_CREDITS_PACKAGE_xml2 libxml2)
set(VX_CREDITS_PACKAGE_openjp2 libopenjp2-7)
set(VX_CREDITS_PACKAGE_zlib zlib1g)
set(VX_CREDITS_PACKAGE_openssl libssl3)
set(VX_CREDITS_PACKAGE_jsoncpp libjsoncpp25)
# Qt WebEngine, with the Chromium it carries: the shell's browser engine.
set(VX_CREDITS_PACKAGE_webengine libqt5webenginecore5)
# libnode (V8) is unpacked by scripts/fetch-libnode.sh, not installed: its
# copyright file lies in that folder.
set(VX_CREDITS_PACKAGE_libnode libnode108)
set(VX_CREDITS_FILE_libnode ${VX_LIBNODE_DIR}/usr/share/doc/libnode108/copyright)

# The full licence text of a library as its Debian package ships it, as
# preformatted HTML. A library without its copyright file stops the
# configuration: the program must not ship without the licences it owes.
function(vx_credits_licence name out)
  set(package ${VX_CREDITS_PACKAGE_${name}})
  if(NOT package)
    message(FATAL_ERROR "credits: no Debian package is named for ${name}")
  endif()
  set(file /usr/share/doc/${package}/copyright)
  if(VX_CREDITS_FILE_${name})
    set(file ${VX_CREDITS_FILE_${name}})
  endif()
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "credits: ${file} is missing (install ${package})")
  endif()
  file(READ ${file} text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  set(${out} "<p>Licence (Debian package ${package}, /usr/share/doc/${package}/copyright):</p>\r\n<pre>${text}</pre>\r\n" PARENT_SCOPE)
endfunction()

# The About box's credits page: one entry per open-source library the
# reader windows link, concatenated from Resources/credits/<name>.html in
# the order given. A name whose library is not a target of this build
# stops the configuration, so the page never credits what is not linked.
function(vx_credits_page target)
  set(names ${ARGN})
  set(html "")
  foreach(name ${names})
    if(name STREQUAL "qt5")
      if(NOT TARGET Qt5::Core)
        message(FATAL_ERROR "credits: Qt is not linked")
      endif()
    elseif(NOT TARGET vxdep_${name})
      message(FATAL_ERROR "credits: vxdep_${name} is not a library of this build")
    endif()
    set(entry ${CMAKE_SOURCE_DIR}/reader/VexoReader/Resources/credits/${name}.html)
    file(READ ${entry} text)
    string(APPEND html "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${entry})
    vx_credits_licence(${name} licence)
    string(APPEND html "${licence}")
  endforeach()
  set(out ${CMAKE_BINARY_DIR}/generated/credits)
  file(WRITE ${out}/credits.html.tmp "${html}")
  configure_file(${out}/credits.html.tmp ${out}/credits.html COPYONLY)
  file(WRITE ${out}/credits.qrc.tmp
       "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/VexoReader/Resources\">\n  <file>credits.html</file>\n</qresource>\n</RCC>\n")
  configure_file(${out}/credits.qrc.tmp ${out}/credits.qrc COPYONLY)
  target_sources(${target} PRIVATE ${out}/credits.qrc)
endfunction()

# The licence of a library that a program credits at run time (only when
# it loads it), as the resource ":/credits/<name>-licence.html" of the
# target; a missing copyright file stops the configuration as above.
function(vx_credits_licence_resource target name)
  vx_credits_licence(${name} licence)
  set(out ${CMAKE_BINARY_DIR}/generated/credits-${name})
  file(WRITE ${out}/${name}-licence.html.tmp "${licence}")
  configure_file(${out}/${name}-licence.html.tmp ${out}/${name}-licence.html COPYONLY)
  file(WRITE ${out}/credits_${name}.qrc.tmp
       "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/credits\">\n  <file>${name}-licence.html</file>\n</qresource>\n</RCC>\n")
  configure_file(${out}/credits_${name}.qrc.tmp ${out}/credits_${name}.qrc COPYONLY)
  target_sources(${target} PRIVATE ${out}/credits_${name}.qrc)
endfunction()
