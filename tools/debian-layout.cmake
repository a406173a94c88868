# Run by cpack -G DEB on the files installed for the package, before it packs them: the manual
# pages and the changelog compressed as Debian keeps them (gzip -9n, without a time stamp), and
# the package's copyright beside the changelog.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${root}/share/man/man1")
  message(FATAL_ERROR "debian-layout: no manual pages under ${root}")
endif()
file(GLOB pages "${root}/share/man/man1/*.1")
set(doc "${root}/share/doc/bilex")
file(MAKE_DIRECTORY "${doc}")
file(COPY "${CPACK_BILEX_PACKAGE_FILES}/copyright" DESTINATION "${doc}")
file(COPY "${CPACK_BILEX_PACKAGE_FILES}/changelog" DESTINATION "${doc}")
foreach(file ${pages} "${doc}/changelog")
  execute_process(COMMAND gzip -9n "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "debian-layout: gzip ${file} failed")
  endif()
endforeach()
