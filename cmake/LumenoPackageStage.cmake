# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the staged package before it is
# packed.  Strips the programs and libraries as Debian's dh_strip does (the
# symbols a program does not load, and the compilers' .comment and .note
# sections; the version notes have names of their own and stay), and puts
# the system libraries they load first in the package's dependencies, found
# by dpkg-shlibdeps with the program folder's own libraries resolved in the
# package itself.
set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(folder "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/lib/lumeno")
find_program(LUMENO_STRIP strip REQUIRED)
find_program(LUMENO_SHLIBDEPS dpkg-shlibdeps REQUIRED)

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${root}/*")
set(binaries)
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  list(APPEND binaries "${file}")
  set(options --remove-section=.comment --remove-section=.note)
  if(file MATCHES "\\.so(\\.[0-9]+)*$")
    list(APPEND options --strip-unneeded)
  endif()
  execute_process(COMMAND ${LUMENO_STRIP} ${options} "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# dpkg-shlibdeps takes the folder holding debian/control as the source
# package's, and the one holding DEBIAN as the package's root ($ORIGIN).
file(MAKE_DIRECTORY "${root}/debian" "${root}/DEBIAN")
file(WRITE "${root}/debian/control" "")
execute_process(COMMAND ${LUMENO_SHLIBDEPS} -l${folder} --ignore-missing-info -O ${binaries}
                WORKING_DIRECTORY "${root}"
                OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE failed
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${root}/debian" "${root}/DEBIAN")
if(failed OR NOT found MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps failed on the staged package: ${errors}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" found "${found}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${found}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
