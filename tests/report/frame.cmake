# The report's frame, builder and context (tests/report/test_*.cpp), on the test language library whose
# report texts each carry a token of their own.
if(TARGET quelvin_report)
  quelvin_add_language_library(report_test_uitext SOURCE "${CMAKE_CURRENT_LIST_DIR}/lang/uitext.txt"
    OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/lang")
  file(GLOB frame_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/test_*.cpp")
  # Tests that read a written PDF back with poppler's tools.
  set(frame_ui_tests output_pdf)
  foreach(file IN LISTS frame_tests)
    get_filename_component(stem "${file}" NAME_WE)
    string(REGEX REPLACE "^test_" "" name "${stem}")
    set(label unit)
    if(name IN_LIST frame_ui_tests)
      set(label ui)
    endif()
    # A page break that never comes would be a loop without end: a short time-out.
    quelvin_add_test(report_frame_${name} LABEL ${label} SOURCES "${file}" "${CMAKE_CURRENT_LIST_DIR}/FrameFixture.h"
      LIBS quelvin_report TIMEOUT 30)
    target_compile_definitions(report_frame_${name} PRIVATE
      "REPORT_TEST_LANG=\"${CMAKE_CURRENT_BINARY_DIR}/lang/uitext.dll\"")
    add_dependencies(report_frame_${name} report_test_uitext)
  endforeach()
endif()
