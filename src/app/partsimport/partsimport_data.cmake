# The column keys of imports with their aliases (data/import_columns.txt),
# compiled into corvel_app as a text literal (see show/show_data.cmake) and
# read once by the column recognition.
foreach(name import_columns)
  set(source ${CMAKE_CURRENT_LIST_DIR}/data/${name}.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(FIND "${text}" ")corvel\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${source} holds the literal's end mark )corvel\"")
  endif()
  corvel_write_if_changed(
    ${CMAKE_CURRENT_BINARY_DIR}/generated/app/partsimport/${name}.inc
    "// Generated from src/app/partsimport/data/${name}.txt; do not edit.\nuR\"corvel(${text})corvel\"\n")
endforeach()
