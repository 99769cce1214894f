# Fails the build when a core source includes a Qt header: the core must link without Qt.
# Called as: cmake -DSOURCES="a;b" -DSTAMP=file -P CheckNoQt.cmake
set(offenders "")
foreach(src IN LISTS SOURCES)
  file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Qt[A-Za-z]*/|Q[A-Z][A-Za-z]*[>\"]|Qt[A-Za-z]*[>\"])")
  if(lines)
    list(APPEND offenders "${src}: ${lines}")
  endif()
endforeach()
if(offenders)
  string(REPLACE ";" "\n  " text "${offenders}")
  message(FATAL_ERROR "core/ must not include Qt headers (it links only the standard library):\n  ${text}")
endif()
file(TOUCH "${STAMP}")
