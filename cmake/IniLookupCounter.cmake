# quelvin_count_ini_lookups(<target>): counts the ini engine's key lookups in <target> by wrapping
# IniDocument::Read at link time (tests/support/IniLookupCounter.h). For tests and benchmarks only.
set(QUELVIN_INI_READ_SYMBOL
    "_ZN7quelvin11IniDocument4ReadERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt17basic_string_viewIcS4_ESA_")
function(quelvin_count_ini_lookups target)
  target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/IniLookupCounter.cpp")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_options(${target} PRIVATE "LINKER:--wrap=${QUELVIN_INI_READ_SYMBOL}")
endfunction()
