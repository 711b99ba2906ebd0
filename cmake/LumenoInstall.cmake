# Installing Lumeno like a Linux program.  Everything the programs load at
# run time lands in one program folder, <prefix>/lib/lumeno: the six
# programs, the shared libraries (found through the run path $ORIGIN), the
# stand-in device library, the skins and the message file.  Desktop entries
# go to <prefix>/share/applications and the programs' icons to the hicolor
# theme.  Tests, test doubles, benchmarks and tools are not installed.
#
# `cpack -G DEB` in a build folder makes the Debian package (scripts/package).
set(LUMENO_PROGRAM_DIR lib/lumeno)

# The desktop icons are drawn by the skin-art generator like the skins.
set(_lumeno_icons ${CMAKE_BINARY_DIR}/desktop-icons)
add_custom_command(OUTPUT ${_lumeno_icons}/1.png ${_lumeno_icons}/2.png ${_lumeno_icons}/3.png ${_lumeno_icons}/4.png
  COMMAND skin-art desktop-icons ${_lumeno_icons}
  DEPENDS skin-art
  COMMENT "Drawing the desktop icons")
add_custom_target(desktop_icons ALL DEPENDS ${_lumeno_icons}/1.png)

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
# Ruffle, the reader's Flash player (present once scripts/install-deps ran).
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/ruffle DESTINATION ${LUMENO_PROGRAM_DIR} OPTIONAL)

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
foreach(icon 1:lumeno-reader 2:lumeno-shelf 3:lumeno-audiobook 4:lumeno-fetchery)
  string(REPLACE ":" ";" parts ${icon})
  list(GET parts 0 id)
  list(GET parts 1 name)
  install(FILES ${_lumeno_icons}/${id}.png DESTINATION share/icons/hicolor/128x128/apps RENAME ${name}.png)
endforeach()

set(CPACK_PACKAGE_NAME lumeno)
set(CPACK_PACKAGE_VENDOR "Lumeno")
set(CPACK_PACKAGE_CONTACT "Lumeno developers <dev@lumeno.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Korean e-book reader, library shelf and audio-book player")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps must not look for the program folder's own libraries among
# the system's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# Beyond the libraries: the interface's Korean faces, and the desktop's
# xdg-open (store pages, documents) and xdg-mime (the link handler's
# registration), which the programs start.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-nanum, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
