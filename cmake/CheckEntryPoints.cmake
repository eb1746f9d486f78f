# Reads the list of the check library's entry points (checklib/
# CheckEntryPoints.h) for the build: the .def of Vrifax.dll and the test of
# its tables are made from the same rows as the code.
#
#   tessarin_check_entry_points(rows)   # "1:IsValidINN:1;4:IsValidPensionNumber:1;..."
#
# Each row is "ordinal:entry:fields", in ordinal order. A change of the list
# configures the build again.
set(TESSARIN_CHECK_ENTRY_POINTS_H ${CMAKE_CURRENT_LIST_DIR}/../checklib/CheckEntryPoints.h)

function(tessarin_check_entry_points out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSARIN_CHECK_ENTRY_POINTS_H})
  file(READ ${TESSARIN_CHECK_ENTRY_POINTS_H} _list)
  set(_row_pattern "X\\(([A-Za-z]+), ([0-9]+), ([A-Za-z]+), \"[a-z_]+\", ([12]),")
  string(REGEX MATCHALL "${_row_pattern}" _matches "${_list}")
  if(NOT _matches)
    message(FATAL_ERROR "no entry points read from ${TESSARIN_CHECK_ENTRY_POINTS_H}")
  endif()
  set(_rows "")
  foreach(_match IN LISTS _matches)
    string(REGEX REPLACE "^${_row_pattern}$" "\\2:\\3:\\4" _row "${_match}")
    list(APPEND _rows ${_row})
  endforeach()
  list(SORT _rows COMPARE NATURAL)
  set(${out} ${_rows} PARENT_SCOPE)
endfunction()
