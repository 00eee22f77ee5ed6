# `make install`: both programs, and what makes Quazel a desktop program — the menu entry,
# the icon (the program's own pixel art at the small sizes, a drawing of the same design
# for the large ones), the file types of drawings and palettes, the AppStream metadata, the
# manual pages and the example drawings. `make deb` packs the
# same files into a Debian package with CPack.
include(GNUInstallDirs)

set(QUAZEL_ID org.quazel.Quazel)
set(QUAZEL_HOMEPAGE "https://quazel.example.org" CACHE STRING "Home page, also the base of the screenshot's address (a reserved placeholder until the project has its own)")
set(QUAZEL_MAINTAINER "The Quazel developers <quazel@example.org>" CACHE STRING "Package maintainer")
set(QUAZEL_RELEASE_DATE 2026-12-20)
# The pixel art stays sharp up to here; larger sizes take the scalable icon.
set(QUAZEL_ICON_SIZES 16 22 24 32 48)

set(dist ${PROJECT_SOURCE_DIR}/dist)
set(made ${PROJECT_BINARY_DIR}/dist)
set(QUAZEL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quazel)
# The example drawings, where the README, the manual page and the help say.
set(QUAZEL_EXAMPLES_DIR ${CMAKE_INSTALL_DATADIR}/quazel/examples)
set(QUAZEL_EXAMPLES_PATH ${CMAKE_INSTALL_PREFIX}/${QUAZEL_EXAMPLES_DIR})

find_program(GZIP gzip REQUIRED)
# Compressed without a time stamp, so the same sources give the same package.
function(quazel_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

configure_file(${dist}/changelog.in ${made}/changelog @ONLY)
configure_file(${dist}/copyright.in ${made}/copyright @ONLY)
quazel_gzip(${made}/changelog ${made}/changelog.Debian.gz)
set(made_files ${made}/changelog.Debian.gz)
install(FILES ${made}/copyright ${made}/changelog.Debian.gz DESTINATION ${QUAZEL_DOCDIR})

# quazel-farm, a script, goes beside the quazel-render it runs.
foreach(program quazel quazel-render quazel-farm)
  if(program STREQUAL quazel-farm AND TARGET quazel-render)
    install(PROGRAMS ${PROJECT_SOURCE_DIR}/src/render/quazel-farm
            DESTINATION ${CMAKE_INSTALL_BINDIR})
  elseif(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  else()
    continue()
  endif()
  configure_file(${dist}/${program}.1.in ${made}/${program}.1 @ONLY)
  quazel_gzip(${made}/${program}.1 ${made}/${program}.1.gz)
  list(APPEND made_files ${made}/${program}.1.gz)
  install(FILES ${made}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

if(TARGET quazel)
  install(FILES ${dist}/${QUAZEL_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${dist}/${QUAZEL_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME ${QUAZEL_ID}.xml)
  configure_file(${dist}/${QUAZEL_ID}.metainfo.xml.in ${made}/${QUAZEL_ID}.metainfo.xml @ONLY)
  install(FILES ${made}/${QUAZEL_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  add_executable(quazel-make-icons ${PROJECT_SOURCE_DIR}/tools/make_icons.cpp)
  target_link_libraries(quazel-make-icons PRIVATE quazel_base Qt6::Gui)
  set(icons "")
  foreach(size ${QUAZEL_ICON_SIZES})
    list(APPEND icons ${made}/icons/${size}x${size}/apps/${QUAZEL_ID}.png)
  endforeach()
  add_custom_command(OUTPUT ${icons}
    COMMAND quazel-make-icons ${PROJECT_SOURCE_DIR}/res/zq11.ico.txt ${made}/icons ${QUAZEL_ID}
            ${QUAZEL_ICON_SIZES}
    DEPENDS quazel-make-icons ${PROJECT_SOURCE_DIR}/res/zq11.ico.txt
    COMMENT "Making the desktop icons from the program's icon" VERBATIM)
  list(APPEND made_files ${icons})
  foreach(size ${QUAZEL_ICON_SIZES}) # by name: a size made by an older build is left out
    install(FILES ${made}/icons/${size}x${size}/apps/${QUAZEL_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${dist}/${QUAZEL_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/res/examples/README.md DESTINATION ${QUAZEL_EXAMPLES_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/res/examples/ DESTINATION ${QUAZEL_EXAMPLES_DIR}
        FILES_MATCHING PATTERN "*.zq")
add_custom_target(quazel-dist ALL DEPENDS ${made_files})

# ---- The Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quazel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUAZEL_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUAZEL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dialogs' Japanese texts need a font that has them; standard buttons follow the
# user's language with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-vlgothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mandelbrot and Julia sets by escape-time iteration")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quazel draws the Mandelbrot set and Julia sets of z -> z^2 + c by escape-time
iteration, one row at a time. Drag over the picture to zoom in; dialogs set
the view, the iteration limit, the picture's size and the palette of 16 or 256
colours. Drawings are saved as a parameter file and a BMP picture.

quazel-render draws a drawing without a window, on all cores, as a BMP or an
indexed PNG poster of up to 32767 x 32767 pixels.")
include(CPack)
