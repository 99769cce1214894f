# Fails the build when a source includes what its folder may not: a Qt header in a Qt-free folder, a room of
# a layered folder that is higher than its own (core/text may not include core/ini, and so on), or a top-level
# folder that is a higher floor than its own (core/ may not include ui/). Both layerings are read by one script,
# CheckIncludesRun.cmake.
#
# quelvin_check_includes(<target> FOLDER <dir> [NO_QT] [ROOMS <lowest> ... <highest>] [EXCLUDE <sub> ...])
#   FOLDER  the folder whose sources are checked, relative to the project (core, monitor, ...)
#   EXCLUDE sub-folders of FOLDER left out of the check, with everything below them (monitor's Qt dialogs/)
#   NO_QT   no source may include a Qt header
#   ROOMS   sub-folders from the lowest layer up; a room may include its own and lower rooms only. Rooms joined
#           with "+" share a layer and may not include each other ("stats+commandfile"). With ROOMS, every
#           source must sit in one of them: a file beside the rooms or in another sub-folder is refused too.
# The check runs before <target> is compiled and again whenever one of its sources changes.
function(quelvin_check_includes target)
  cmake_parse_arguments(C "NO_QT" "FOLDER" "ROOMS;EXCLUDE" ${ARGN})
  quelvin_include_check_sources(sources "${PROJECT_SOURCE_DIR}" "${C_FOLDER}")
  foreach(sub IN LISTS C_EXCLUDE)
    set(kept "")
    foreach(src IN LISTS sources)
      string(FIND "${src}" "${PROJECT_SOURCE_DIR}/${C_FOLDER}/${sub}/" at)
      if(NOT at EQUAL 0)
        list(APPEND kept "${src}")
      endif()
    endforeach()
    set(sources "${kept}")
  endforeach()
  string(REPLACE ";" "," rooms "${C_ROOMS}")
  _quelvin_include_check_command(${target}_includes "Checking the includes of ${C_FOLDER}/" stamp
    SOURCES ${sources}
    ARGS "-DFOLDER=${C_FOLDER}" "-DNO_QT=${C_NO_QT}" "-DROOMS=${rooms}")
  add_custom_target(${target}_includes DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_includes)
endfunction()

# quelvin_check_floors(FLOORS <lowest> ... <highest> [ONLY <floor>=<floor>[+<floor>...] ...])
#   FLOORS  top-level folders from the lowest floor up; a file may include headers of its own floor and of the
#           floors below it. Floors joined with "+" share one and may not include each other. A floor that does
#           not exist has nothing to check. Folders that are no floor (tools/, tests/, ...) are not checked, and
#           an include that names no floor (the standard library, Qt, a generated ui_*.h) is let through.
#   ONLY    narrows a floor to the lower floors named: "studyfile_lib=core" may include core/ and itself only.
# The target quelvin_floors_includes, part of every build, runs the check and again whenever a source of a
# floor changes. Call it once, from the project's top folder.
function(quelvin_check_floors)
  cmake_parse_arguments(F "" "" "FLOORS;ONLY" ${ARGN})
  string(REPLACE "+" ";" folders "${F_FLOORS}")
  quelvin_include_check_sources(sources "${PROJECT_SOURCE_DIR}" ${folders})
  string(REPLACE ";" "," floors "${F_FLOORS}")
  string(REPLACE ";" "," only "${F_ONLY}")
  _quelvin_include_check_command(quelvin_floors_includes "Checking the includes between the top-level folders"
    stamp SOURCES ${sources} ARGS "-DFLOORS=${floors}" "-DONLY=${only}")
  add_custom_target(quelvin_floors_includes ALL DEPENDS "${stamp}")
endfunction()

# quelvin_include_check_sources(<out> <root> <folder>...): the files the checks read in the folders below
# <root>, with everything beneath them: headers, C++ and C sources. The tests of the check use it too.
function(quelvin_include_check_sources out root)
  set(patterns "")
  foreach(folder IN LISTS ARGN)
    list(APPEND patterns "${root}/${folder}/*.h" "${root}/${folder}/*.cpp" "${root}/${folder}/*.c")
  endforeach()
  set(found "")
  if(patterns)
    file(GLOB_RECURSE found ${patterns})
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The build step of a check: writes the list of its sources (rewritten only when the list changes, so that the
# check does not rerun after every configure) and runs the script over them, touching <stamp_out>.
function(_quelvin_include_check_command name comment stamp_out)
  cmake_parse_arguments(R "" "" "SOURCES;ARGS" ${ARGN})
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${name}.stamp")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${name}.sources")
  string(REPLACE ";" "\n" listed "${R_SOURCES}")
  file(WRITE "${list_file}.in" "${listed}\n")
  configure_file("${list_file}.in" "${list_file}" COPYONLY)
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} "-DLIST=${list_file}" "-DROOT=${PROJECT_SOURCE_DIR}" ${R_ARGS} "-DSTAMP=${stamp}"
            -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludesRun.cmake"
    DEPENDS ${R_SOURCES} "${list_file}" "${PROJECT_SOURCE_DIR}/cmake/CheckIncludesRun.cmake"
    COMMENT "${comment}"
    VERBATIM)
  set(${stamp_out} "${stamp}" PARENT_SCOPE)
endfunction()
