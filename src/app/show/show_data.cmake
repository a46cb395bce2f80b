# The show's data files, compiled into corvel_app as text literals (one
# generated .inc per file, included by the one unit that reads it). They are
# read at configure time, so editing one re-runs the configuration.
set(SHOW_DATA_DIR ${CMAKE_CURRENT_LIST_DIR}/data)
set(SHOW_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
foreach(name table_templates initial_per_show_settings initial_blueprints label_measurements label_styles
             form_choice_lists)
  set(source ${SHOW_DATA_DIR}/${name}.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(FIND "${text}" ")corvel\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${source} holds the literal's end mark )corvel\"")
  endif()
  set(content "// Generated from src/app/show/data/${name}.txt; do not edit.\nuR\"corvel(${text})corvel\"\n")
  set(output ${SHOW_GENERATED_DIR}/app/show/${name}.inc)
  corvel_write_if_changed(${output} "${content}")
endforeach()
target_include_directories(corvel_app PRIVATE ${SHOW_GENERATED_DIR})
