# Unity builds: each target compiles its C++ sources in batches, one object
# per batch, so that the heavy headers (Qt's, the engine's, GoogleTest's) are
# parsed once per batch instead of once per file. A batch is a generated file
# in the build folder that includes its sources by their path relative to
# that file: its text, and so the compiler cache's key, is the same in every
# clone (CMake's own unity files name the sources by absolute path, which
# made a second clone miss the shared cache for every batch).
#
# cmake/unity_batches.py puts a target's files into batches so that no two
# files of a batch define the same file-local name (at the top of an
# anonymous namespace, static at file scope, a class of the file, a macro),
# and, in a static library, so that the files of a batch make a program
# load the same shared libraries: a program takes a whole object of the
# library and every object that one calls, and the libraries those call are
# the ones it loads. cmake/unity_needs.txt lists them per file, measured on
# a build without batches by scripts/unity-needs.py; write it again when a
# file's calls change its libraries (scripts/compare-needed.py, comparing
# the programs of a Release build with and without batches, shows it). A
# file it does not list yet is compiled on its own. Among its kind, a file
# added later finds a batch without an edit here. The batcher also leaves out a file with a class outside its anonymous namespace that
# derives from or holds a type of it (a TEST_F of a fixture in the anonymous
# namespace among them): the compiler refuses that in an included file
# (-Wsubobject-linkage), and only in a full compile.
#
# A file stays out of the batches when it has compile options or
# definitions of its own, skips the precompiled header, is generated, lies
# outside the tree, includes its own moc output, or is listed here. Listed
# are the clashes the batcher does not see, found with every target
# compiled as one batch (-DVX_UNITY_BATCH_SIZE=0 builds so): overloads
# that become ambiguous beside a neighbour's helper, several names in one
# declaration. A new file that clashes in a batch
# ("redefinition of '{anonymous}::Name'", "... is ambiguous", "... uses
# the anonymous namespace"): give its helpers names of their own, or list
# it here. Paths are relative to the source root.
set(VX_UNITY_ALONE
  src/image/vx_png.cpp
  src/pdf/ocg/pdf_ocg.cpp
  src/pdf/ocg/pdf_ocg_ext.cpp
  tests/codec/jbig2/jbig2_test_symbol.cpp
  tests/reader/modules/FormFiller/pff_fillers_test.cpp)

# Batches the sources of every target of the build; called once, deferred to
# the end of the top CMakeLists.txt, when every target has its sources.
function(vx_unity_apply)
  if(NOT VX_UNITY_BUILD)
    return()
  endif()
  # A new table or batcher batches again.
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/cmake/unity_needs.txt ${CMAKE_SOURCE_DIR}/cmake/unity_batches.py)
  set(alone)
  foreach(file ${VX_UNITY_ALONE})
    list(APPEND alone ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  set(dirs ${CMAKE_SOURCE_DIR})
  set(todo ${CMAKE_SOURCE_DIR})
  while(todo)
    list(POP_FRONT todo dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    list(APPEND todo ${subdirs})
  endwhile()
  foreach(dir ${dirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
        vx_unity_target(${target} ${dir} "${alone}")
      endif()
    endforeach()
  endforeach()
endfunction()

function(vx_unity_target target dir alone)
  get_target_property(sources ${target} SOURCES)
  get_target_property(automoc ${target} AUTOMOC)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batched)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${dir}/${source})
    endif()
    string(FIND "${source}" "${CMAKE_SOURCE_DIR}/" at)
    if(NOT at EQUAL 0 OR source IN_LIST alone)
      continue()
    endif()
    # A file that several targets build (a shared test helper) is already
    # marked by the first of them.
    get_source_file_property(marked ${source} DIRECTORY ${dir} VX_UNITY_BATCHED)
    if(marked)
      list(APPEND batched ${source})
      continue()
    endif()
    set(own)
    foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                     SKIP_PRECOMPILE_HEADERS GENERATED HEADER_FILE_ONLY)
      get_source_file_property(value ${source} DIRECTORY ${dir} ${property})
      if(value)
        set(own ${property})
      endif()
    endforeach()
    if(own)
      continue()
    endif()
    if(automoc)
      file(STRINGS ${source} moc REGEX "^#include \".*\\.moc\"")
      if(moc)
        continue()
      endif()
    endif()
    list(APPEND batched ${source})
  endforeach()
  list(LENGTH batched count)
  if(count EQUAL 0)
    return()
  endif()
  # The batches, clash-free as far as cmake/unity_batches.py reads the files.
  # A static library's batches join only files that make a program load the
  # same shared libraries (cmake/unity_needs.txt).
  get_target_property(type ${target} TYPE)
  set(needs)
  if(type STREQUAL "STATIC_LIBRARY")
    set(needs --needs ${CMAKE_SOURCE_DIR}/cmake/unity_needs.txt ${CMAKE_SOURCE_DIR})
  endif()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/unity_batches.py
                          ${needs} ${VX_UNITY_BATCH_SIZE} ${batched}
                  OUTPUT_VARIABLE lines RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake/unity_batches.py failed for ${target}")
  endif()
  string(REPLACE "\n" ";" lines "${lines}")
  set(unity_dir ${binary_dir}/unity)
  set(index 0)
  set(batches)
  foreach(line ${lines})
    if(line MATCHES "^alone\\|(.*)$")
      list(REMOVE_ITEM batched ${CMAKE_MATCH_1})
      continue()
    endif()
    string(REPLACE "|" ";" files "${line}")
    set(text "// One batch of ${target}'s sources (cmake/unity.cmake).\n")
    foreach(source ${files})
      file(RELATIVE_PATH relative ${unity_dir} ${source})
      string(APPEND text "#include \"${relative}\"\n")
    endforeach()
    # Written only when its text changes, so that a new configure does not
    # rebuild the batch.
    set(batch ${unity_dir}/${target}_${index}.cpp)
    set(old "")
    if(EXISTS ${batch})
      file(READ ${batch} old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${batch} "${text}")
    endif()
    list(APPEND batches ${batch})
    math(EXPR index "${index} + 1")
  endforeach()
  set_source_files_properties(${batched} DIRECTORY ${dir} PROPERTIES HEADER_FILE_ONLY ON
                              VX_UNITY_BATCHED ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()
