# The warnings our own code is held to; third-party headers come in as system includes and stay quiet.
# QUELVIN_WERROR makes them errors: scripts/test turns it on, a user's own build leaves it off so that a
# newer compiler's new warning does not stop them building. The clang fuzz build shows them without failing:
# GCC's builds and the clang unit build are the gate.
option(QUELVIN_WERROR "Treat warnings in our own code as errors" OFF)

function(quelvin_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wnon-virtual-dtor
    -Wnull-dereference -Wformat=2 -Wcast-qual
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
    $<$<COMPILE_LANGUAGE:CXX>:-Wextra-semi>
    # GCC only; clang does not know them.
    $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond>
    $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-branches>
    $<$<CXX_COMPILER_ID:GNU>:-Wlogical-op>)
  if(QUELVIN_WERROR AND NOT QUELVIN_FUZZ)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
