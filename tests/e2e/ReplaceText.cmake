# cmake -DIN=<source> -DOUT=<file> -DNUMBER=<n> -DVALUE=<text> -P ReplaceText.cmake
# Copies a language source with the line of numbered text <n> replaced by "text <n> <text>", and the
# pictures beside it, which the source names relative to its own folder.
file(READ "${IN}" content)
string(REGEX REPLACE "\ntext ${NUMBER} [^\n]*\n" "\ntext ${NUMBER} ${VALUE}\n" replaced "${content}")
if(replaced STREQUAL content)
  message(FATAL_ERROR "text ${NUMBER} not found in ${IN}")
endif()
file(WRITE "${OUT}.tmp" "${replaced}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
get_filename_component(from "${IN}" DIRECTORY)
get_filename_component(to "${OUT}" DIRECTORY)
file(GLOB pictures "${from}/*.png")
foreach(picture IN LISTS pictures)
  get_filename_component(name "${picture}" NAME)
  file(COPY_FILE "${picture}" "${to}/${name}" ONLY_IF_DIFFERENT)
endforeach()
