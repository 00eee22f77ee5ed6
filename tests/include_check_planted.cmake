# The include check fails on each kind of planted include and names its file and line, and
# lets the allowed ones pass. Builds a small src/ tree under WORK and runs the check on it:
#   cmake -DCHECK=<cmake/include_check.cmake> -DWORK=<scratch dir> -P include_check_planted.cmake
cmake_minimum_required(VERSION 3.25)

# file under src/ | its text (lines joined by "/n/") | the report it must give, "" for none
set(cases
  "engine/sideways.h|#pragma once/n/#include <cstdint>/n/#include \"platform/classic_gdi.h\"\
|src/engine/sideways.h:3: #include \"platform/classic_gdi.h\": engine/ may include engine/ only"
  "engine/qt.h|#include <QString>|src/engine/qt.h:1: #include <QString>: Qt belongs to platform/qt"
  "codec/lib.cpp|#include <png.h>|src/codec/lib.cpp:1: #include <png.h>: codec/ takes the standard"
  "codec/up.cpp|#include \"engine/dib.h\"/n/#include \"core/zq11.h\"\
|src/codec/up.cpp:2: #include \"core/zq11.h\": codec/ may include codec/, engine/ only"
  "platform/gdi/up.cpp|#include \"drawing/zqpass.h\"\
|src/platform/gdi/up.cpp:1: #include \"drawing/zqpass.h\": platform/ may include"
  "platform/file/qt.cpp|#include <QFile>|src/platform/file/qt.cpp:1: #include <QFile>: Qt belongs"
  "platform/qt/engine.cpp|#include <QWidget>/n/#include \"platform/qt/app.h\"/n/#include \"engine/dib.h\"\
|src/platform/qt/engine.cpp:3: #include \"engine/dib.h\": platform/qt/ may include"
  "drawing/layer.cpp|#include \"platform/classic_gdi.h\"/n/#include \"platform/qt/app.h\"\
|src/drawing/layer.cpp:2: #include \"platform/qt/app.h\": drawing/ may include"
  "render/globals.cpp|#include \"core/zq11.h\"|src/render/globals.cpp:1: #include \"core/zq11.h\""
  "files/hooks.cpp|#include \"platform/testapi.h\"\
|src/files/hooks.cpp:1: #include \"platform/testapi.h\": the test interface is for tests"
  "core/bare.cpp|#include \"zq11.h\"|src/core/bare.cpp:1: #include \"zq11.h\": a quoted include names"
  "newfolder/a.h|#pragma once|src/newfolder/a.h: src/newfolder has no include rule"
  # Allowed: nothing is reported for these.
  "engine/fine.h|#include <cmath>/n/#include <stdint.h>/n/#include <immintrin.h>/n/#include \"engine/fixed.h\"/n/// #include \"core/zq11.h\"|"
  "codec/fine.cpp|#include \"engine/classic_records.h\"/n/#include \"codec/numtext.h\"|"
  "platform/file/fine.cpp|#include <sys/stat.h>/n/#include \"codec/zqfile.h\"/n/#include \"platform/gdi/handles.h\"|"
  "platform/qt/fine.cpp|#include <QWidget>/n/#include \"platform/classic_user.h\"/n/#include \"platform/testapi.h\"|"
  "palette/fine.cpp|#include \"core/zq11.h\"/n/#include \"files/filedlg.h\"/n/#include \"platform/entry.h\"|"
  "render/fine.cpp|#include <png.h>/n/#include \"deep/deep_view.h\"/n/#include \"quazel_version.h\"|"
  "deep/fine.cpp|#include <mpfr.h>/n/#include \"engine/fixed.h\"|")

file(REMOVE_RECURSE ${WORK})
set(expected "")
foreach(c IN LISTS cases)
  string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|(.*)$" _ "${c}")
  string(REPLACE "/n/" "\n" text "${CMAKE_MATCH_2}")
  file(WRITE ${WORK}/src/${CMAKE_MATCH_1} "${text}\n")
  if(CMAKE_MATCH_3)
    list(APPEND expected "${CMAKE_MATCH_3}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX REPLACE "\n *" " " flat "${out}") # CMake wraps long message lines
set(wrong "")
if(rc EQUAL 0)
  list(APPEND wrong "the check passed")
endif()
foreach(want IN LISTS expected)
  string(FIND "${flat}" "${want}" at)
  if(at LESS 0)
    list(APPEND wrong "not reported: ${want}")
  endif()
endforeach()
if(flat MATCHES "fine\\.(h|cpp)")
  list(APPEND wrong "an allowed include was reported")
endif()
list(LENGTH expected n)
if(NOT flat MATCHES " ${n} in all:")
  list(APPEND wrong "not exactly ${n} faults")
endif()
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "${text}\nThe check said:\n${out}")
endif()
