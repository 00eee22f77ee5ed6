# Checks that the C++ sources follow .clang-format, changing nothing:
#   cmake -DCLANG_FORMAT=<clang-format-14> -DROOT=<source dir> -P format_check.cmake
# Fails naming each file that clang-format would change.
cmake_minimum_required(VERSION 3.25)
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
file(GLOB_RECURSE files
  ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
  ${ROOT}/bench/*.cpp ${ROOT}/bench/*.h ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h)
list(SORT files)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
                RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error: code should be clang-formatted" bad "${out}")
  list(TRANSFORM bad REPLACE ":[0-9]+:[0-9]+: error: code should be clang-formatted" "")
  list(TRANSFORM bad REPLACE "^\n*${ROOT}/" "")
  list(REMOVE_DUPLICATES bad)
  list(JOIN bad "\n  " names)
  message(FATAL_ERROR "Not formatted (run clang-format -i on them):\n  ${names}")
endif()
