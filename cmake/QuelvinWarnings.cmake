# Warnings are errors in our own code; third-party headers come in as system includes. The clang fuzz build
# shows them without failing: GCC's builds are the gate, and clang warns of a few things GCC does not.
function(quelvin_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wnon-virtual-dtor
    $<$<NOT:$<BOOL:${QUELVIN_FUZZ}>>:-Werror>)
endfunction()
