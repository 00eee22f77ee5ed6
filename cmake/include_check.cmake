# Holds the layers of src/ to their rules: reads every #include under src/ and fails naming
# the file and line of each one that leaves its folder's allowed set.
#   cmake -DROOT=<source dir> -P include_check.cmake
#
# A file's folder is the deepest one of the table below that holds it. A quoted include
# names a folder of src/ ("engine/dib.h") or a header the build generates; it must be a
# folder the file's own may use. An angle include is the standard library or a system
# library; Qt belongs to platform/qt alone, and the pure folders take the standard library
# only. A new folder of src/ needs its row here and in HACKING.md.
cmake_minimum_required(VERSION 3.25)
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# The four program folders are one library (see HACKING.md) and use each other freely.
set(program "program code uses the classic interface of platform/ (platform/classic_*.h, \
platform/entry.h), never platform/qt or Qt")
# folder | the folders it may include from besides its own | what to do instead
set(rules
  "engine|\
|keep the engine pure: take the classic records from engine/classic_records.h, or move the \
code that needs more up to the folder that has it"
  "codec|engine\
|keep the codecs pure: use engine/ (engine/classic_records.h for the records) and the standard \
library"
  "platform|engine codec\
|the toolkit-free layer knows no program and no Qt: put Qt code in platform/qt, and pass \
what the program knows in as arguments"
  "platform/qt|platform\
|the Qt half reaches the engine and the codecs through a routine of platform/ (as \
platform/res/pixeltext.h gives the icon's colours)"
  "core|drawing palette files engine codec platform workers|${program}"
  "drawing|core palette files engine codec platform workers|${program}"
  "palette|core drawing files engine codec platform workers|${program}"
  "files|core drawing palette engine codec platform workers|${program}"
  "workers|\
|the workers stand on the standard library alone: pass what a row needs in, and take its \
bytes out"
  "render|deep engine codec platform\
|the renderer has no window and no program-wide variables: use engine/, codec/, deep/ and \
the toolkit-free platform/"
  "deep|engine\
|the deep path stands on engine/, MPFR and the standard library")
# Folders that take the standard library and nothing else in angle brackets.
set(pure_folders engine codec workers)
# Headers the build writes into its generated folder.
set(generated quazel_version.h)
# Only the layer's own test hooks include the test interface.
set(test_interface platform/testapi.h)
set(test_interface_users platform platform/qt)
# The C library's headers and the processor's intrinsics, which the pure folders may use.
set(c_headers assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h
    locale.h math.h setjmp.h signal.h stdalign.h stdarg.h stdatomic.h stdbool.h stddef.h
    stdint.h stdio.h stdlib.h stdnoreturn.h string.h tgmath.h threads.h time.h uchar.h wchar.h
    wctype.h immintrin.h)

set(folders "")
foreach(rule IN LISTS rules)
  string(REGEX REPLACE "\\|.*" "" folder "${rule}")
  list(APPEND folders ${folder})
endforeach()

# The rule of the deepest folder that holds rel (a path under src/): sets folder, allowed, fix.
macro(rule_of rel)
  set(folder "")
  foreach(rule IN LISTS rules)
    string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|(.*)$" _ "${rule}")
    string(LENGTH "${CMAKE_MATCH_1}" n)
    string(LENGTH "${folder}" have)
    string(FIND "${rel}" "${CMAKE_MATCH_1}/" at)
    if(at EQUAL 0 AND n GREATER have)
      set(folder "${CMAKE_MATCH_1}")
      string(REPLACE " " ";" allowed "${CMAKE_MATCH_2}")
      set(fix "${CMAKE_MATCH_3}")
    endif()
  endforeach()
endmacro()

# The folder of the table that an included path falls in, or "" when none does.
function(folder_of path out)
  set(best "")
  foreach(f IN LISTS folders)
    string(FIND "${path}" "${f}/" at)
    string(LENGTH "${f}" n)
    string(LENGTH "${best}" have)
    if(at EQUAL 0 AND n GREATER have)
      set(best "${f}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${ROOT}/src
  ${ROOT}/src/*.cpp ${ROOT}/src/*.cc ${ROOT}/src/*.h ${ROOT}/src/*.hpp)
list(SORT sources)
set(faults "")
foreach(rel IN LISTS sources)
  rule_of("${rel}")
  if(NOT folder)
    string(REGEX REPLACE "/[^/]*$" "" dir "${rel}")
    list(APPEND faults "src/${rel}: src/${dir} has no include rule.\n    To fix: add its row \
to cmake/include_check.cmake and to the table of folders in HACKING.md.")
    continue()
  endif()
  file(READ ${ROOT}/src/${rel} text)
  if(NOT text MATCHES "#[ \t]*include")
    continue()
  endif()
  string(REPLACE ";" "," text "${text}") # a list separator would split lines
  string(REPLACE "\n" ";" lines "${text}")
  set(line_no 0)
  foreach(line IN LISTS lines)
    math(EXPR line_no "${line_no} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
      continue()
    endif()
    set(kind "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    if(kind STREQUAL "<")
      set(where "src/${rel}:${line_no}: #include <${path}>")
    else()
      set(where "src/${rel}:${line_no}: #include \"${path}\"")
    endif()
    set(fix_qt "")
    set(fix_own "")
    if(kind STREQUAL "<")
      set(why "")
      if(path MATCHES "^(Q|qt)" OR path MATCHES "^q[a-z0-9_]*\\.h$")
        if(NOT folder STREQUAL "platform/qt")
          set(why "Qt belongs to platform/qt alone")
          set(fix_qt "move what needs Qt into platform/qt behind a classic routine of the layer")
        endif()
      elseif(folder IN_LIST pure_folders)
        if((path MATCHES "[./]") AND NOT (path IN_LIST c_headers))
          set(why "${folder}/ takes the standard library only")
        endif()
      endif()
    else()
      folder_of("${path}" target)
      set(why "")
      if(path IN_LIST generated)
        # the build's own, seen by every folder
      elseif(NOT target)
        set(why "a quoted include names the folder of src/ it comes from")
        set(fix_own "write its path from src/ (\"engine/dib.h\"), or put a header the build \
generates in the list `generated` of cmake/include_check.cmake")
      elseif(path IN_LIST test_interface AND NOT folder IN_LIST test_interface_users)
        set(why "the test interface is for tests and the layer's test hooks")
      elseif(NOT target STREQUAL folder AND NOT target IN_LIST allowed)
        if(allowed)
          list(JOIN allowed "/, " may)
          set(why "${folder}/ may include ${folder}/, ${may}/ only")
        else()
          set(why "${folder}/ may include ${folder}/ only")
        endif()
      endif()
    endif()
    if(why)
      if(fix_qt OR fix_own)
        list(APPEND faults "${where}: ${why}.\n    To fix: ${fix_qt}${fix_own}.")
      else()
        list(APPEND faults "${where}: ${why}.\n    To fix: ${fix}.")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the rules of the layers (cmake/include_check.cmake, "
                      "HACKING.md), ${count} in all:\n  ${text}")
endif()
