# Language libraries: a resource source compiled by rescomp into C data and linked as a MODULE named
# "uitext.dll" that holds nothing but the exported resource table.
if(NOT DEFINED QUELVIN_PROGRAM_DIR)
  # The program folder: the program, its language library and its help folder sit side by side here.
  set(QUELVIN_PROGRAM_DIR "${CMAKE_BINARY_DIR}/bin")
endif()

# quelvin_add_language_library(<target> SOURCE <file> [OUTPUT_DIRECTORY <dir>] [COMPILER_ARGS ...])
function(quelvin_add_language_library target)
  cmake_parse_arguments(L "" "SOURCE;OUTPUT_DIRECTORY" "COMPILER_ARGS" ${ARGN})
  if(NOT L_OUTPUT_DIRECTORY)
    set(L_OUTPUT_DIRECTORY "${QUELVIN_PROGRAM_DIR}")
  endif()
  get_filename_component(source "${L_SOURCE}" ABSOLUTE)
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}.c")
  set(depfile "${CMAKE_CURRENT_BINARY_DIR}/${target}.d")
  add_custom_command(
    OUTPUT "${generated}"
    COMMAND rescomp "${source}" "${generated}" --depfile "${depfile}" ${L_COMPILER_ARGS}
    DEPENDS rescomp "${source}"
    DEPFILE "${depfile}"
    COMMENT "Compiling language resources ${L_SOURCE}"
    VERBATIM)
  add_library(${target} MODULE "${generated}")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  # Data only: no start files, no C library, no sanitizer runtime (the build-wide options are dropped).
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME uitext PREFIX "" SUFFIX ".dll"
    LIBRARY_OUTPUT_DIRECTORY "${L_OUTPUT_DIRECTORY}"
    C_VISIBILITY_PRESET hidden
    COMPILE_OPTIONS ""
    LINK_OPTIONS "")
  target_link_options(${target} PRIVATE -nostdlib -Wl,--no-undefined)
endfunction()
