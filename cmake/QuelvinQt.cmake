# quelvin_qt_precompiled_headers(<target>): the Qt headers nearly every source of a Qt library includes,
# compiled once per target instead of once per source. For the libraries with many Qt sources (platform, ui,
# graphs, report); a test of one source gains nothing from it.
function(quelvin_qt_precompiled_headers target)
  target_precompile_headers(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:<QString$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QStringList$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QObject$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QApplication$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QWidget$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QDialog$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QLabel$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QPushButton$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QBoxLayout$<ANGLE-R>>")
endfunction()

# quelvin_forms(<target>): the target's sources get their forms from resources/forms through uic ("ui_<form>.h").
# AUTOUIC regenerates a changed form's header, but Ninja has looked at the header before that and would compile
# the source with the old one: each source's object therefore depends on the forms it includes, and the forms
# are sources of the target. Call it in the folder that adds the target.
function(quelvin_forms target)
  get_target_property(sources ${target} SOURCES)
  set(all_forms)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|h)$")
      continue()
    endif()
    file(STRINGS "${source}" form_includes REGEX "^#include \"ui_[A-Za-z0-9_]+\\.h\"")
    set(source_forms)
    foreach(line IN LISTS form_includes)
      string(REGEX REPLACE "^#include \"ui_([A-Za-z0-9_]+)\\.h\".*" "\\1" form "${line}")
      list(APPEND source_forms "${PROJECT_SOURCE_DIR}/resources/forms/${form}.ui")
    endforeach()
    if(source_forms)
      set_property(SOURCE "${source}" APPEND PROPERTY OBJECT_DEPENDS ${source_forms})
      list(APPEND all_forms ${source_forms})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES all_forms)
  if(all_forms)
    target_sources(${target} PRIVATE ${all_forms})
  endif()
  set_target_properties(${target} PROPERTIES
    AUTOUIC ON AUTOUIC_SEARCH_PATHS "${PROJECT_SOURCE_DIR}/resources/forms")
endfunction()
