cmake_minimum_required(VERSION 3.25)
# Renders every drawing of res/examples at a small size with the options its README row
# gives, and compares a SHA-256 of the pixel bytes with res/examples/checksums.txt.
#   cmake -DRENDER=<quazel-render> -DEXAMPLES=<res/examples> -DOUT=<dir> [-DUPDATE=ON]
#         -P examples_check.cmake
# UPDATE=ON rewrites checksums.txt from the renders instead of comparing.
file(STRINGS ${EXAMPLES}/README.md rows REGEX "^\\| `[^`]+\\.zq` \\| `[^`]*` \\|")
if(NOT rows)
  message(FATAL_ERROR "No drawings listed in ${EXAMPLES}/README.md")
endif()
file(STRINGS ${EXAMPLES}/checksums.txt expected_lines)
file(MAKE_DIRECTORY ${OUT})
set(sums "")
set(failed "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "^\\| `([^`]+)` \\| `([^`]*)` \\|" _ "${row}")
  set(name ${CMAKE_MATCH_1})
  separate_arguments(options UNIX_COMMAND "${CMAKE_MATCH_2}")
  set(bmp ${OUT}/${name}.bmp)
  execute_process(COMMAND ${RENDER} --quiet --threads 2 ${options} --size 80x60
                          ${EXAMPLES}/${name} ${bmp}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "quazel-render failed on ${name}: ${err}")
  endif()
  # The pixels start at the file header's bits offset (little-endian, bytes 10 to 13).
  file(READ ${bmp} head LIMIT 14 HEX)
  string(SUBSTRING "${head}" 20 8 off)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" off "${off}")
  math(EXPR off "0x${off}")
  file(READ ${bmp} pixels OFFSET ${off} HEX)
  string(SHA256 sum "${pixels}")
  string(APPEND sums "${name} ${sum}\n")
  if(NOT "${name} ${sum}" IN_LIST expected_lines)
    list(APPEND failed ${name})
  endif()
endforeach()
if(UPDATE)
  file(WRITE ${EXAMPLES}/checksums.txt "${sums}")
elseif(failed)
  message(FATAL_ERROR "Pixels differ from checksums.txt for: ${failed}\n"
                      "Renders are in ${OUT}; this run gives:\n${sums}")
endif()
