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
  endforeach()
  set(out ${CMAKE_BINARY_DIR}/generated/credits)
  file(WRITE ${out}/credits.html.tmp "${html}")
  configure_file(${out}/credits.html.tmp ${out}/credits.html COPYONLY)
  file(WRITE ${out}/credits.qrc.tmp
       "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/VexoReader/Resources\">\n  <file>credits.html</file>\n</qresource>\n</RCC>\n")
  configure_file(${out}/credits.qrc.tmp ${out}/credits.qrc COPYONLY)
  target_sources(${target} PRIVATE ${out}/credits.qrc)
endfunction()
