# The README's folder map names every source folder and describes it by what it holds, not by a
# numbering that only the design documents use. Run with -DSOURCE_DIR=<repository root>.
file(READ "${SOURCE_DIR}/README.md" readme)

string(REGEX MATCH "[Ss]ubsystems? [0-9]|Part [0-9]" numbered "${readme}")
if(numbered)
  message(FATAL_ERROR "README.md describes folders by number: \"${numbered}\"")
endif()

file(GLOB entries LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*" "${SOURCE_DIR}/src/*/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE_DIR}/${entry}" AND NOT entry MATCHES "/CMakeFiles$")
    string(FIND "${readme}" "${entry}/" position)
    if(position EQUAL -1)
      message(FATAL_ERROR "README.md's folder map does not describe ${entry}/")
    endif()
  endif()
endforeach()
