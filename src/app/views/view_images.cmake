# The tables of the views' images, compiled into corvel_app as text literals
# (one generated .inc per file, included by vey_view_images.cpp), read at
# configure time like the show's data files. scripts/gen_view_images.py reads
# the same files to draw the images they name.
set(VIEW_IMAGES_DATA ${CMAKE_CURRENT_LIST_DIR}/data)
set(VIEW_IMAGE_TABLES ${VIEW_IMAGES_DATA}/design_view_images.txt ${VIEW_IMAGES_DATA}/timeline_icons.txt)
set(VIEW_IMAGE_KEYS ${VIEW_IMAGES_DATA}/view_image_keys.txt)
foreach(source IN LISTS VIEW_IMAGE_TABLES VIEW_IMAGE_KEYS)
  get_filename_component(name ${source} NAME_WE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(FIND "${text}" ")corvel\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${source} holds the literal's end mark )corvel\"")
  endif()
  corvel_write_if_changed(${CMAKE_CURRENT_BINARY_DIR}/generated/app/views/${name}.inc
                          "// Generated from src/app/views/data/${name}.txt; do not edit.\nuR\"corvel(${text})corvel\"\n")
endforeach()

# The images themselves, drawn at build time into the application folder's
# textures/ (not kept in git) by scripts/gen_view_images.py: every file the
# two tables and the tables' icons name except the renderer's sky and ground.
set(TABLE_ICON_TABLE ${VIEW_IMAGES_DATA}/table_icons.txt)
set(DRAWN_IMAGE_TABLES ${VIEW_IMAGE_TABLES} ${TABLE_ICON_TABLE})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TABLE_ICON_TABLE})
set(VIEW_IMAGE_OUTPUTS "")
foreach(table IN LISTS DRAWN_IMAGE_TABLES)
  file(STRINGS ${table} lines REGEX "\"[A-Za-z0-9_]+\\.(png|jpg)\"")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "[A-Za-z0-9_]+\\.(png|jpg)" file "${line}")
    if(NOT file MATCHES "^(evening_sky|grass)\\.jpg$")
      list(APPEND VIEW_IMAGE_OUTPUTS ${CORVEL_APP_DIR}/textures/${file})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES VIEW_IMAGE_OUTPUTS)
add_custom_command(
  OUTPUT ${VIEW_IMAGE_OUTPUTS}
  COMMAND ${CORVEL_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/gen_view_images.py ${CORVEL_APP_DIR}/textures
          ${VIEW_IMAGE_KEYS} ${DRAWN_IMAGE_TABLES}
  DEPENDS ${DRAWN_IMAGE_TABLES} ${VIEW_IMAGE_KEYS} ${CMAKE_SOURCE_DIR}/scripts/gen_view_images.py
  COMMENT "Drawing the images of the 3D view and the timeline"
  VERBATIM)
add_custom_target(corvel_view_images ALL DEPENDS ${VIEW_IMAGE_OUTPUTS})
