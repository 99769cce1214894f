# The program's version block: ten named texts generated from the project version, compiled into <target>.
function(quelvin_version_block target)
  if(PROJECT_VERSION)
    set(QUELVIN_FILE_VERSION "${PROJECT_VERSION}")
  else()
    set(QUELVIN_FILE_VERSION "3.4.4.0")
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/cmake/VersionBlock.cpp.in"
                 "${CMAKE_CURRENT_BINARY_DIR}/VersionBlock.cpp" @ONLY)
  target_sources(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/VersionBlock.cpp")
endfunction()
