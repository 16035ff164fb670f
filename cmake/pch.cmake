# Precompiled headers for the targets whose files spend much of their
# compile time in the same large headers: Qt's (a window file parsed them
# for two of its four seconds), V8's and GoogleTest's. Each target builds
# its own, with its own flags.
#   vx_precompile(target KIND...)  KIND: QT (widgets), QTCORE, V8, GTEST
function(vx_precompile target)
  if(NOT TARGET ${target})
    return()
  endif()
  set(headers <algorithm> <functional> <map> <memory> <string> <vector>)
  foreach(kind ${ARGN})
    if(kind STREQUAL "QT")
      list(APPEND headers <QtWidgets/QtWidgets>)
    elseif(kind STREQUAL "QTCORE")
      list(APPEND headers <QtCore/QtCore>)
    elseif(kind STREQUAL "V8")
      list(APPEND headers <v8.h>)
    elseif(kind STREQUAL "GTEST")
      list(APPEND headers <gtest/gtest.h>)
    else()
      message(FATAL_ERROR "vx_precompile: unknown kind ${kind}")
    endif()
  endforeach()
  # C++ files only: a layer's C files keep their plain compile.
  set(cxx)
  foreach(header ${headers})
    list(APPEND cxx "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${cxx})
endfunction()

# vx_precompile_shared(KIND... TARGETS target...): the first of the targets
# that exists precompiles the headers and the others use its precompiled
# header: built once, not once per target (half a minute each under the
# sanitizers). The targets must compile with the same flags and
# definitions that the headers depend on (the compiler refuses a header
# precompiled otherwise, -Winvalid-pch).
function(vx_precompile_shared)
  cmake_parse_arguments(P "" "" "KIND;TARGETS" ${ARGN})
  set(donor)
  foreach(target ${P_TARGETS})
    if(NOT TARGET ${target})
      continue()
    endif()
    if(NOT donor)
      set(donor ${target})
      vx_precompile(${target} ${P_KIND})
    else()
      target_precompile_headers(${target} REUSE_FROM ${donor})
    endif()
  endforeach()
endfunction()
