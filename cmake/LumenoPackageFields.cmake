# Run by cpack (CPACK_POST_BUILD_SCRIPTS) on the packed .deb: adds the one
# control field CPack cannot write, Built-Using, naming the source package of
# the MuPDF linked statically into the PDF library, as Debian asks of a
# package that carries another package's code.  The package is unpacked and
# packed again by dpkg-deb, as root's, with its dates clamped to
# SOURCE_DATE_EPOCH, so two builds of one commit stay byte-identical.
find_program(LUMENO_DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.fields")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${LUMENO_DPKG_DEB} --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  # The field joins the package's one stanza, whatever blank line ends it.
  file(READ "${tree}/DEBIAN/control" control)
  string(STRIP "${control}" control)
  file(WRITE "${tree}/DEBIAN/control" "${control}\nBuilt-Using: ${CPACK_LUMENO_BUILT_USING}\n")
  execute_process(COMMAND ${LUMENO_DPKG_DEB} --root-owner-group -Zgzip --build "${tree}" "${deb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
