# The sample case report form the run command opens when no
# file is given, written by gen_sample_form.py at build time (the same bytes
# on every build).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VX_SAMPLE_FORM ${CMAKE_BINARY_DIR}/sample/sample-crf.pdf)
set(VX_SAMPLE_FORM_GENERATOR ${CMAKE_SOURCE_DIR}/tools/gen_sample_form.py)
add_custom_command(
  OUTPUT ${VX_SAMPLE_FORM}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sample
  COMMAND Python3::Interpreter ${VX_SAMPLE_FORM_GENERATOR} ${VX_SAMPLE_FORM}
  DEPENDS ${VX_SAMPLE_FORM_GENERATOR}
  COMMENT "Writing the sample case report form"
  VERBATIM)
add_custom_target(sampleform ALL DEPENDS ${VX_SAMPLE_FORM})
