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
