# Warnings are errors in our own code; third-party headers come in as system includes.
function(quelvin_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wnon-virtual-dtor
    -Werror)
endfunction()
