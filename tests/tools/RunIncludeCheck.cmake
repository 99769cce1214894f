# Runs the include check (cmake/CheckIncludesRun.cmake) over one fixture tree of include_check/ and compares
# its verdict with the case's: a clean tree passes; any other fails with a message that holds EXPECT (the
# offending file and what it includes, or where it sits). With ROOMS the tree's core/ is checked in rooms; with
# FLOORS (and ONLY) its top-level folders are checked as floors, the sources found as the build finds them.
# cmake -DFIXTURE=<tree> -DCHECK=<CheckIncludesRun.cmake> -DROOMS=<a,b+c,...> -DWORK=<dir> [-DEXPECT=<text>] -P
# cmake -DFIXTURE=<tree> -DCHECK=<CheckIncludesRun.cmake> -DFLOORS=<a,b+c,...> [-DONLY=<c=a,...>] -DWORK=<dir>
#       [-DEXPECT=<text>] -P
get_filename_component(cmake_dir "${CHECK}" DIRECTORY)
include("${cmake_dir}/CheckIncludes.cmake")
if(FLOORS)
  string(REGEX REPLACE "[,+]" ";" folders "${FLOORS}")
  quelvin_include_check_sources(sources "${FIXTURE}" ${folders})
  set(what "-DFLOORS=${FLOORS}" "-DONLY=${ONLY}")
else()
  quelvin_include_check_sources(sources "${FIXTURE}" core)
  set(what -DFOLDER=core -DNO_QT=TRUE "-DROOMS=${ROOMS}")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
string(REPLACE ";" "\n" listed "${sources}")
file(WRITE "${WORK}/sources" "${listed}\n")
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DLIST=${WORK}/sources" "-DROOT=${FIXTURE}" ${what} "-DSTAMP=${WORK}/stamp"
          -P "${CHECK}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
# CMake may wrap a long message: compare with runs of blanks made one.
string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
if(NOT EXPECT)
  if(NOT result EQUAL 0 OR NOT EXISTS "${WORK}/stamp")
    message(FATAL_ERROR "A clean tree was refused:\n${out}${err}")
  endif()
  return()
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " expected "${EXPECT}")
if(result EQUAL 0 OR EXISTS "${WORK}/stamp")
  message(FATAL_ERROR "The check let through what it must refuse (${EXPECT})")
endif()
string(FIND "${said}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "The refusal does not say \"${EXPECT}\":\n${out}${err}")
endif()
