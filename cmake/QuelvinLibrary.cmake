# The project's internal libraries, each compiled once and linked in two forms.
#
# quelvin_add_library(<name> [OBJECTS_ONLY] SOURCES <file>... [PUBLIC <dep>...] [PRIVATE <dep>...])
#   <name>_objects  the sources compiled once (position-independent), with the deps' include folders and
#                   definitions; nothing links it, so the deps reach the two forms below only as they name them
#   <name>          the static archive the program, the tools and the two deliverable libraries link
#   <name>_shared   with QUELVIN_SHARED_TEST_LIBS, a shared object of the same objects that the test programs
#                   link, so that a test program's link no longer copies the libraries whole; it links the
#                   shared form of each dep that has one
# OBJECTS_ONLY: <name> is the object library itself (linked as objects, not as an archive: the monitor link's
# exports, which a program takes whole) and <name>_objects is not made.
# The target a folder decorates (forms, precompiled headers, version block, include check) is the one
# quelvin_objects_of(<name>) names.
option(QUELVIN_SHARED_TEST_LIBS "Link the test programs against shared forms of the internal libraries" ON)
option(QUELVIN_UNITY_BUILD "Compile the internal libraries in unity batches" ON)
set(QUELVIN_UNITY_BATCH_SIZE 12 CACHE STRING "Sources per unity batch of the internal libraries")

# quelvin_shared_form(<out> <dep>...): each dep as the test programs link it (its shared form where it has one).
# Decided when the build is generated, so a dep may be defined after the library that names it.
function(quelvin_shared_form out)
  set(mapped "")
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^(-|\\$<)" OR dep MATCHES "^(PUBLIC|PRIVATE|INTERFACE)$")
      list(APPEND mapped "${dep}")
    else()
      list(APPEND mapped "$<IF:$<TARGET_EXISTS:${dep}_shared>,${dep}_shared,${dep}>")
    endif()
  endforeach()
  set(${out} "${mapped}" PARENT_SCOPE)
endfunction()

function(quelvin_objects_of out name)
  get_property(only GLOBAL PROPERTY QUELVIN_OBJECTS_ONLY_${name})
  if(only)
    set(${out} ${name} PARENT_SCOPE)
  else()
    set(${out} ${name}_objects PARENT_SCOPE)
  endif()
endfunction()

function(quelvin_add_library name)
  cmake_parse_arguments(L "OBJECTS_ONLY" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  quelvin_listed_sources(PATTERNS *.cpp *.h FILES ${L_SOURCES})
  if(L_OBJECTS_ONLY)
    set(objects ${name})
    set_property(GLOBAL PROPERTY QUELVIN_OBJECTS_ONLY_${name} TRUE)
  else()
    set(objects ${name}_objects)
  endif()
  add_library(${objects} OBJECT ${L_SOURCES})
  set_target_properties(${objects} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${objects} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_features(${objects} PUBLIC cxx_std_20)
  quelvin_warnings(${objects})
  if(QUELVIN_UNITY_BUILD)
    set_target_properties(${objects} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUELVIN_UNITY_BATCH_SIZE})
  endif()
  if(L_OBJECTS_ONLY)
    # Consumers link the objects and, through them, the deps.
    target_link_libraries(${objects} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  else()
    # For the compile only: nothing links the objects target, so these bring include folders and definitions.
    target_link_libraries(${objects} PRIVATE ${L_PUBLIC} ${L_PRIVATE})
    add_library(${name} STATIC $<TARGET_OBJECTS:${objects}>)
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_features(${name} PUBLIC cxx_std_20)
    target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
    # The objects were generated and compiled once: the archive runs no code generator of its own.
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  endif()
  if(QUELVIN_SHARED_TEST_LIBS AND QUELVIN_BUILD_TESTS)
    quelvin_shared_form(public ${L_PUBLIC})
    quelvin_shared_form(private ${L_PRIVATE})
    add_library(${name}_shared SHARED $<TARGET_OBJECTS:${objects}>)
    target_include_directories(${name}_shared PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_features(${name}_shared PUBLIC cxx_std_20)
    target_link_libraries(${name}_shared PUBLIC ${public} PRIVATE ${private})
    # Not part of a plain build: only the test programs that link it build it.
    set_target_properties(${name}_shared PROPERTIES EXCLUDE_FROM_ALL ON AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
                          LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/testlibs")
  endif()
endfunction()

# quelvin_library_include_directories(<name> <dir>...): public include folders of every form of <name>.
function(quelvin_library_include_directories name)
  quelvin_objects_of(objects ${name})
  foreach(t IN ITEMS ${objects} ${name} ${name}_shared)
    if(TARGET ${t})
      target_include_directories(${t} PUBLIC ${ARGN})
    endif()
  endforeach()
endfunction()

# Source lists are written out, not globbed, so that a build never re-scans the folders. In return a file that
# no list names is found when the build is configured:
# quelvin_listed_sources(PATTERNS <glob>... FILES <file>...) records the files as listed, and each folder they
# lie in as one whose files matching the patterns must all be listed; quelvin_check_listed_sources() at the end
# of the configure names every file that is not.
function(quelvin_listed_sources)
  cmake_parse_arguments(S "" "" "PATTERNS;FILES" ${ARGN})
  foreach(file IN LISTS S_FILES)
    if(file MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(dir "${path}" DIRECTORY)
    set_property(GLOBAL APPEND PROPERTY QUELVIN_LISTED_FILES "${path}")
    foreach(pattern IN LISTS S_PATTERNS)
      set_property(GLOBAL APPEND PROPERTY QUELVIN_LISTED_GLOBS "${dir}/${pattern}")
    endforeach()
  endforeach()
endfunction()

function(quelvin_check_listed_sources)
  get_property(globs GLOBAL PROPERTY QUELVIN_LISTED_GLOBS)
  get_property(listed GLOBAL PROPERTY QUELVIN_LISTED_FILES)
  list(REMOVE_DUPLICATES globs)
  file(GLOB present ${globs})
  list(REMOVE_ITEM present ${listed})
  if(present)
    list(JOIN present "\n  " missing)
    message(FATAL_ERROR "These files are in a source folder but in no list of its CMakeLists.txt (add each to "
                        "the list of the target it belongs to):\n  ${missing}")
  endif()
endfunction()

# quelvin_add_program(<name> SOURCES <file>... [LIBS <lib>...]): a program of ours (the program itself, a tool
# or a simulator), linked with the static forms of the libraries, its sources listed as above.
function(quelvin_add_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  quelvin_listed_sources(PATTERNS *.cpp *.h FILES ${P_SOURCES})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  quelvin_warnings(${name})
endfunction()

# quelvin_unity_apart(<file>...): these sources compile on their own, outside the unity batches: each has a
# name in its unnamed namespace (or a using-declaration) that another source of its library has too, which
# one batch cannot hold twice. Call it in the folder that adds the library.
function(quelvin_unity_apart)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
