# V8 from Debian 12's libnode108 (Node 18, V8 10.2), unpacked by
# scripts/fetch-libnode.sh into a cache folder. The headers come first so the
# machine's own /usr/include/node (a newer nodejs) is never used, and the
# library is found by rpath. A missing folder is fetched here, so a build
# tree configured before install-deps.sh ran still works.
if(DEFINED ENV{VX_LIBNODE_DIR})
  set(VX_LIBNODE_DEFAULT $ENV{VX_LIBNODE_DIR})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(VX_LIBNODE_DEFAULT $ENV{XDG_CACHE_HOME}/lumivo/libnode108)
else()
  set(VX_LIBNODE_DEFAULT $ENV{HOME}/.cache/lumivo/libnode108)
endif()
set(VX_LIBNODE_DIR ${VX_LIBNODE_DEFAULT} CACHE PATH "Folder holding the unpacked libnode108 and libnode-dev")
set(VX_LIBNODE_LIB ${VX_LIBNODE_DIR}/usr/lib/x86_64-linux-gnu/libnode.so.108)
set(VX_LIBNODE_INCLUDE ${VX_LIBNODE_DIR}/usr/include/node)
if(NOT EXISTS ${VX_LIBNODE_LIB} OR NOT EXISTS ${VX_LIBNODE_INCLUDE}/v8-version.h
   OR NOT EXISTS ${VX_LIBNODE_DIR}/usr/share/doc/libnode108/copyright)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-libnode.sh ${VX_LIBNODE_DIR}
                  RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0 OR NOT EXISTS ${VX_LIBNODE_LIB})
    message(FATAL_ERROR "libnode108 is missing from ${VX_LIBNODE_DIR}: run scripts/install-deps.sh")
  endif()
endif()
add_library(vxdep_libnode SHARED IMPORTED)
set_target_properties(vxdep_libnode PROPERTIES
  IMPORTED_LOCATION ${VX_LIBNODE_LIB}
  IMPORTED_NO_SONAME FALSE)
# BEFORE: these headers win over any other include folder holding V8's.
target_include_directories(vxdep_libnode BEFORE INTERFACE ${VX_LIBNODE_INCLUDE})
# libnode is the first library a program loads. Its own code refers to its
# own exported symbols some 30,000 times (vtables, data), and the loader
# looks each one up through the libraries in load order: behind the Qt
# libraries that was half of a short run's CPU time before main. Its only
# symbols that other libraries also define are template instances, the
# same code wherever it comes from.
target_link_options(vxdep_libnode INTERFACE
  "LINKER:--push-state,--no-as-needed,${VX_LIBNODE_LIB},--pop-state")
