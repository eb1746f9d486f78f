# The product's version and the version records of the shipped images.
#
#   TESSARIN_VERSION: the file version of the program's own record
#   (resources/Tessarin.rc, FILEVERSION), e.g. "1.1.0.0"; the other images
#   and the zip carry it too, so the record stays the one place it is set.
#
#   tessarin_version_record(Vrifax DESCRIPTION "..." TYPE VFT_DLL)
#   compiles a version record for the target's image into it.
file(STRINGS ${PROJECT_SOURCE_DIR}/resources/Tessarin.rc _fileversion REGEX "^FILEVERSION ")
if(NOT _fileversion MATCHES "^FILEVERSION ([0-9]+),([0-9]+),([0-9]+),([0-9]+)")
  message(FATAL_ERROR "resources/Tessarin.rc has no FILEVERSION line")
endif()
set(TESSARIN_VERSION "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4}")
set(TESSARIN_VERSION_COMMAS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},${CMAKE_MATCH_4}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/Tessarin.rc)

function(tessarin_version_record target)
  cmake_parse_arguments(PARSE_ARGV 1 VR "" "DESCRIPTION;TYPE" "")
  if(NOT WIN32)
    return()
  endif()
  get_target_property(_name ${target} OUTPUT_NAME)
  if(NOT _name)
    set(_name ${target})
  endif()
  get_target_property(_type ${target} TYPE)
  set(_suffix .exe)
  if(_type STREQUAL "SHARED_LIBRARY")
    set(_suffix .dll)
  endif()
  set(TESSARIN_VR_FILE ${_name}${_suffix})
  set(TESSARIN_VR_INTERNAL ${_name})
  set(TESSARIN_VR_DESCRIPTION ${VR_DESCRIPTION})
  set(TESSARIN_VR_TYPE ${VR_TYPE})
  set(TESSARIN_VR_COMMAS ${TESSARIN_VERSION_COMMAS})
  set(_rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  set(_res ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_res.o)
  configure_file(${PROJECT_SOURCE_DIR}/resources/VersionRecord.rc.in ${_rc} @ONLY)
  add_custom_command(
    OUTPUT ${_res}
    COMMAND ${CMAKE_RC_COMPILER} --input-format=rc --output-format=coff -i ${_rc} -o ${_res}
    DEPENDS ${_rc}
    COMMENT "Compiling the version record of ${TESSARIN_VR_FILE}"
    VERBATIM)
  target_sources(${target} PRIVATE ${_res})
endfunction()
