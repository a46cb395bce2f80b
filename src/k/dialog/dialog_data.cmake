# The dialogs' data files, compiled into corvel_k as text literals (one
# generated .inc per file, included by the one unit that reads it). They are
# read at configure time, so editing one re-runs the configuration.
set(K_DIALOG_DATA_DIR ${CMAKE_CURRENT_LIST_DIR}/data)
foreach(name file_kinds dialog_templates import_option_fields)
  set(source ${K_DIALOG_DATA_DIR}/${name}.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} K_DIALOG_DATA_TEXT)
  string(FIND "${K_DIALOG_DATA_TEXT}" ")corvel\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${source} holds the literal's end mark )corvel\"")
  endif()
  # Written only when the content changes.
  file(CONFIGURE OUTPUT ${K_GENERATED_DIR}/k/dialog/${name}.inc
       CONTENT "// Generated from src/k/dialog/data/${name}.txt; do not edit.\nuR\"corvel(@K_DIALOG_DATA_TEXT@)corvel\"\n"
       @ONLY)
endforeach()
