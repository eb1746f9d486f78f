# Run by CPack once the zip is written: unpacks it afresh into
# CPACK_TESSARIN_UNPACK_TO, where the tests that run from the zip find it.
foreach(_zip IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE_RECURSE ${CPACK_TESSARIN_UNPACK_TO})
  file(MAKE_DIRECTORY ${CPACK_TESSARIN_UNPACK_TO})
  file(ARCHIVE_EXTRACT INPUT ${_zip} DESTINATION ${CPACK_TESSARIN_UNPACK_TO})
  message(STATUS "Unpacked ${_zip} into ${CPACK_TESSARIN_UNPACK_TO}")
endforeach()
