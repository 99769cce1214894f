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

# quelvin_forms(<name> <form>.ui ...): the forms of library <name>, each beside the source that shows it
# (Widget.ui beside Widget.cpp), compiled by uic into "ui_<form>.h" in the folder's build directory. Each
# header is the output of its own build step, so Ninja knows which sources to compile again after a form
# changed. Every library form (and the test programs that link one) finds the headers.
function(quelvin_forms name)
  quelvin_objects_of(objects ${name})
  quelvin_listed_sources(PATTERNS *.ui FILES ${ARGN})
  qt6_wrap_ui(headers ${ARGN})
  target_sources(${objects} PRIVATE ${ARGN} ${headers})
  quelvin_library_include_directories(${name} "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
