# Run as: cmake -DLIBRARY=<path> -P CheckExports.cmake
# The library must define exactly these dynamic symbols, and must not need any Qt library.
set(expected
  BPIsAwake CloneStudy GetBP GetBPCount GetClinicalInterp GetDLLVersion GetDrComments GetM2Config
  GetM2PatientName GetMedications GetPatientDemographics GetPatientName GetPhysicianNames GetStudyCount
  GetStudyTimes GetTextFieldEx GetThresholds NewTest OpenQVPFile OpenQZWFile SetM2Config SetPatientName
  SetPatientNameFromM2Config)

execute_process(COMMAND nm -D --defined-only "${LIBRARY}" OUTPUT_VARIABLE nm_out RESULT_VARIABLE nm_rc)
if(NOT nm_rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${nm_out}")
set(found "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
    list(APPEND found "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  set(extra ${found})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  list(REMOVE_ITEM missing ${found})
  message(FATAL_ERROR "Exported names differ.\n  extra: ${extra}\n  missing: ${missing}")
endif()

execute_process(COMMAND readelf -d "${LIBRARY}" OUTPUT_VARIABLE dyn RESULT_VARIABLE readelf_rc)
if(NOT readelf_rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()
if(dyn MATCHES "libQt")
  message(FATAL_ERROR "The library needs Qt:\n${dyn}")
endif()
list(LENGTH found count)
message(STATUS "${count} dynamic symbols, exactly the expected export names; needs no Qt library")
