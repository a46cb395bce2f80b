# The menu bar's templates, compiled into corvel_app as a text literal (see
# show/show_data.cmake), read once by the session menus.
set(MENUS_DATA_SOURCE ${CMAKE_CURRENT_LIST_DIR}/data/menu_bar_templates.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MENUS_DATA_SOURCE})
file(READ ${MENUS_DATA_SOURCE} MENUS_DATA_TEXT)
string(FIND "${MENUS_DATA_TEXT}" ")corvel\"" MENUS_DATA_CLASH)
if(NOT MENUS_DATA_CLASH EQUAL -1)
  message(FATAL_ERROR "${MENUS_DATA_SOURCE} holds the literal's end mark )corvel\"")
endif()
corvel_write_if_changed(
  ${CMAKE_CURRENT_BINARY_DIR}/generated/app/menus/menu_bar_templates.inc
  "// Generated from src/app/menus/data/menu_bar_templates.txt; do not edit.\nuR\"corvel(${MENUS_DATA_TEXT})corvel\"\n")
