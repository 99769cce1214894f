# Fails the build when a source includes what its folder may not: a Qt header in a Qt-free folder, or a room of
# a layered folder that is higher than its own (core/text may not include core/ini, and so on).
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
  file(GLOB_RECURSE sources
    "${PROJECT_SOURCE_DIR}/${C_FOLDER}/*.h" "${PROJECT_SOURCE_DIR}/${C_FOLDER}/*.cpp")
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
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.sources")
  string(REPLACE ";" "\n" listed "${sources}")
  file(WRITE "${list_file}.in" "${listed}\n")
  configure_file("${list_file}.in" "${list_file}" COPYONLY)
  string(REPLACE ";" "," rooms "${C_ROOMS}")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} "-DLIST=${list_file}" "-DROOT=${PROJECT_SOURCE_DIR}" "-DFOLDER=${C_FOLDER}"
            "-DNO_QT=${C_NO_QT}" "-DROOMS=${rooms}" "-DSTAMP=${stamp}"
            -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludesRun.cmake"
    DEPENDS ${sources} "${list_file}" "${PROJECT_SOURCE_DIR}/cmake/CheckIncludesRun.cmake"
    COMMENT "Checking the includes of ${C_FOLDER}/"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_includes)
endfunction()
