# The program's translations: Qt Linguist .ts files in res/i18n, compiled by lrelease at
# build time and embedded as Qt resources under :/i18n, where the layer picks one by the
# user's language.
#
#   quazel_add_translations(<target> <file.ts> ...)
#
# lrelease comes from Qt's Linguist tools (CMake package Qt6LinguistTools) or, without it,
# from Qt's own tool folder (Debian's qt6-l10n-tools installs it there).

find_package(Qt6 QUIET COMPONENTS LinguistTools)
if(TARGET Qt6::lrelease)
  set(QUAZEL_LRELEASE Qt6::lrelease)
else()
  find_program(QUAZEL_LRELEASE NAMES lrelease lrelease-qt6
               HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}
                     ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS} /usr/lib/qt6/bin)
  if(NOT QUAZEL_LRELEASE)
    message(FATAL_ERROR
      "Qt 6's lrelease was not found. It compiles the program's translations: install "
      "qt6-l10n-tools (Debian; scripts/install-deps.sh does), or Qt's Linguist tools so "
      "that CMake finds Qt6LinguistTools, or set QUAZEL_LRELEASE to its path.")
  endif()
endif()

function(quazel_add_translations target)
  set(qm_files "")
  foreach(ts IN LISTS ARGN)
    get_filename_component(name "${ts}" NAME_WE)
    set(qm "${CMAKE_CURRENT_BINARY_DIR}/i18n/${name}.qm")
    add_custom_command(OUTPUT "${qm}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/i18n"
      COMMAND ${QUAZEL_LRELEASE} -silent "${ts}" -qm "${qm}"
      DEPENDS "${ts}" VERBATIM)
    list(APPEND qm_files "${qm}")
  endforeach()
  qt_add_resources(${target} quazel_translations PREFIX "/i18n"
                   BASE "${CMAKE_CURRENT_BINARY_DIR}/i18n" FILES ${qm_files})
endfunction()
