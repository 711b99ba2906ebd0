# Installing Lumeno like a Linux program.  Everything the programs load at
# run time lands in one program folder, <prefix>/lib/lumeno: the six
# programs, the shared libraries (found through the run path $ORIGIN), the
# stand-in device library, the skins and the message file.  Desktop entries
# go to <prefix>/share/applications, the programs' icons to the hicolor
# theme, the book files' MIME types to share/mime, the shelf's AppStream
# metainfo to share/metainfo, a manual page per program to share/man, and
# the copyright file and changelog to share/doc/lumeno.  Tests, test
# doubles, benchmarks and tools are not installed.
#
# `cpack -G DEB` in a build folder makes the Debian package (scripts/package).
set(LUMENO_PROGRAM_DIR lib/lumeno)

function(_lumeno_install_deliverables)
  get_property(modules GLOBAL PROPERTY LUMENO_MODULES)
  foreach(module IN LISTS modules)
    get_target_property(type ${module} TYPE)
    get_target_property(layer ${module} LUMENO_LAYER)
    get_target_property(test_support ${module} LUMENO_TEST_SUPPORT)
    if(test_support)
      continue()
    endif()
    if(type STREQUAL "SHARED_LIBRARY")
      install(TARGETS ${module} LIBRARY DESTINATION ${LUMENO_PROGRAM_DIR})
    elseif(type STREQUAL "EXECUTABLE" AND layer STREQUAL "programs")
      install(TARGETS ${module} RUNTIME DESTINATION ${LUMENO_PROGRAM_DIR})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _lumeno_install_deliverables)

install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/skin ${CMAKE_BINARY_DIR}/bin/msg DESTINATION ${LUMENO_PROGRAM_DIR})
# Ruffle, the reader's Flash player (present once scripts/install-deps ran),
# with its licence texts.
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/ruffle DESTINATION ${LUMENO_PROGRAM_DIR} OPTIONAL)
if(EXISTS "${LUMENO_RUFFLE_DIR}/LICENSE_MIT")
  install(FILES ${LUMENO_RUFFLE_DIR}/LICENSE_MIT ${LUMENO_RUFFLE_DIR}/LICENSE_APACHE
          DESTINATION ${LUMENO_PROGRAM_DIR}/ruffle)
endif()

# Each program is on PATH under the name its manual page gives: a relative
# link from <prefix>/bin into the program folder, which the program still
# finds as its own (the folder of /proc/self/exe).
foreach(program Lumeno VantiroShelf Sonaro Fetchery OrvikLoader VantiroShelfProtocolHandler)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\")
    message(STATUS \"Installing: \${link}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(CREATE_LINK ../${LUMENO_PROGRAM_DIR}/${program} \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")")
endforeach()

# Desktop entries name the programs by absolute path in the installed folder,
# so they are written at install time, when the prefix is known (cmake
# --install --prefix, or the package's /usr).
foreach(entry lumeno-reader lumeno-shelf lumeno-audiobook lumeno-fetchery VantiroShelfProtocolHandler)
  install(CODE "
    set(LUMENO_INSTALLED_PROGRAM_FOLDER \"\${CMAKE_INSTALL_PREFIX}/${LUMENO_PROGRAM_DIR}\")
    set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${entry}.desktop\")
    message(STATUS \"Installing: \${target}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/packaging/${entry}.desktop.in\" \"\${target}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${target}\")")
endforeach()

set(CPACK_PACKAGE_NAME lumeno)
set(CPACK_PACKAGE_VENDOR "Lumeno")
# The project has no public address yet: the placeholder is on a reserved
# domain, so it can never reach a stranger.
set(LUMENO_PACKAGE_MAINTAINER "Lumeno developers <lumeno@lumeno.invalid>"
    CACHE STRING "The Debian package's maintainer")
set(CPACK_PACKAGE_CONTACT "${LUMENO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Korean e-book reader, library shelf and audio-book player")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lumeno reads the e-books of the Vantiro online book store on the Linux
desktop: a reader for the store's own, EPUB, PDF and image books, a
library shelf that logs in to the store, keeps a local library and
downloads the purchases, an audio-book player, a bulk downloader, and a
launcher with a software updater that the store's vantiroshelf:// links
reach through their handler.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# Beyond the libraries (the staging step puts theirs before these): the
# interface's Korean faces, a face for every CJK character books carry, and the desktop's
# xdg-open (store pages, documents) and xdg-mime (the link handler's
# registration), which the programs start.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-nanum, fonts-noto-cjk, xdg-utils")
# Qt's own texts in Korean.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The staged files are stripped and their library dependencies found by
# cmake/LumenoPackageStage.cmake, not by CPack: CPack's own dependency scan
# also adds ldconfig calls for any library under usr/lib/*/, a private
# program folder included, which ldconfig never reads.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/LumenoPackageStage.cmake)
# MuPDF is linked statically: the package names the source package it came
# from (Built-Using), which CPack leaves to the script after it.
execute_process(COMMAND dpkg-query -W "--showformat=\${source:Package} (= \${source:Version})" libmupdf-dev
                OUTPUT_VARIABLE CPACK_LUMENO_BUILT_USING RESULT_VARIABLE _lumeno_query_failed ERROR_QUIET)
if(_lumeno_query_failed OR NOT CPACK_LUMENO_BUILT_USING MATCHES "^mupdf \\(= ")
  message(FATAL_ERROR "libmupdf-dev is not installed: run scripts/install-deps")
endif()
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/LumenoPackageFields.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(${CMAKE_CURRENT_LIST_DIR}/LumenoDesktopFiles.cmake)
include(CPack)

if(LUMENO_TESTS)
  # The installed tree as the desktop and a packager see it.
  add_test(NAME install_tree
    COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_BINARY_DIR}/scratch/install_tree
            -P ${CMAKE_SOURCE_DIR}/cmake/tests/install_tree_test.cmake)
  set_tests_properties(install_tree PROPERTIES LABELS unit)
endif()
