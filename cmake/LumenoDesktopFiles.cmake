# The desktop's and Debian's files about the programs, installed beside
# them (cmake/LumenoInstall.cmake): the icons, the book
# files' MIME types, the shelf's AppStream metainfo, the manual pages, the
# copyright file, the changelog and lintian's overrides.  Manual pages and the changelog are
# installed compressed, as Debian keeps them.
find_program(LUMENO_GZIP gzip REQUIRED)

# The one date these files carry is the build's (LumenoSourceDate.cmake);
# string(TIMESTAMP) takes it from the environment.
string(TIMESTAMP LUMENO_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP _lumeno_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)

# Icons: drawn once as SVG (packaging/icons), installed as they are for the
# theme's scalable size and rendered to PNG at every fixed size menus ask for.
find_program(LUMENO_RSVG_CONVERT rsvg-convert REQUIRED)
set(_lumeno_icon_pngs)
foreach(name lumeno-reader lumeno-shelf lumeno-audiobook lumeno-fetchery)
  set(svg ${CMAKE_SOURCE_DIR}/packaging/icons/${name}.svg)
  install(FILES ${svg} DESTINATION share/icons/hicolor/scalable/apps)
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${CMAKE_BINARY_DIR}/desktop-icons/${size}/${name}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop-icons/${size}
      COMMAND ${LUMENO_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
      DEPENDS ${svg} VERBATIM)
    list(APPEND _lumeno_icon_pngs ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${_lumeno_icon_pngs})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/lumeno-books.xml DESTINATION share/mime/packages RENAME lumeno.xml)

configure_file(${CMAKE_SOURCE_DIR}/packaging/lumeno-shelf.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/kr.co.lumeno.VantiroShelf.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kr.co.lumeno.VantiroShelf.metainfo.xml DESTINATION share/metainfo)

# A native package's changelog, one entry for this version.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/changelog
  "lumeno (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${CPACK_PACKAGE_VERSION} of the reader, the library shelf, the\n"
  "    audio-book player, the bulk downloader, the launcher and the link handler.\n\n"
  " -- ${LUMENO_PACKAGE_MAINTAINER}  ${_lumeno_changelog_date}\n")

set(_lumeno_compressed)
foreach(page Lumeno VantiroShelf Sonaro Fetchery OrvikLoader VantiroShelfProtocolHandler)
  set(source ${CMAKE_BINARY_DIR}/packaging/man/${page}.1)
  set(output ${source}.gz)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/man/${page}.1 ${source} @ONLY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${LUMENO_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  list(APPEND _lumeno_compressed ${output})
  install(FILES ${output} DESTINATION share/man/man1)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${LUMENO_GZIP} -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
list(APPEND _lumeno_compressed ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_target(packaging_documents ALL DEPENDS ${_lumeno_compressed})
# The copyright file names the MuPDF the build links, as its own header
# gives the version (Debian's pkg-config file for it gives an older one).
find_file(LUMENO_MUPDF_VERSION_HEADER mupdf/fitz/version.h REQUIRED)
file(STRINGS ${LUMENO_MUPDF_VERSION_HEADER} _lumeno_mupdf_version REGEX "^#define FZ_VERSION \"")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" LUMENO_MUPDF_VERSION "${_lumeno_mupdf_version}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${CMAKE_BINARY_DIR}/packaging/copyright
        DESTINATION share/doc/lumeno)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides DESTINATION share/lintian/overrides RENAME lumeno)
