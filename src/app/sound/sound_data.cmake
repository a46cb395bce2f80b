# The sample tables of the firework sounds and of the interface sounds,
# compiled into corvel_app as text literals (one generated .inc per file,
# included by the one unit that reads it), read at configure time like the
# show's data files. scripts/gen_sounds.py reads the same files to make the
# samples they name.
set(SOUND_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
foreach(pair sound:firework_samples core:ui_samples)
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 folder)
  list(GET parts 1 name)
  set(source ${CMAKE_CURRENT_LIST_DIR}/../${folder}/data/${name}.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(FIND "${text}" ")corvel\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${source} holds the literal's end mark )corvel\"")
  endif()
  set(content "// Generated from src/app/${folder}/data/${name}.txt; do not edit.\nuR\"corvel(${text})corvel\"\n")
  corvel_write_if_changed(${SOUND_GENERATED_DIR}/app/${folder}/${name}.inc "${content}")
endforeach()
target_include_directories(corvel_app PRIVATE ${SOUND_GENERATED_DIR})

# The samples themselves, synthesised at build time into the application
# folder's sounds/ (not kept in git) by scripts/gen_sounds.py: every file the
# two tables name.
set(CORVEL_SOUNDS_DIR ${CORVEL_APP_DIR}/sounds)
set(SOUND_TABLES ${CMAKE_CURRENT_LIST_DIR}/data/firework_samples.txt
                 ${CMAKE_CURRENT_LIST_DIR}/../core/data/ui_samples.txt)
set(SOUND_OUTPUTS "")
foreach(table IN LISTS SOUND_TABLES)
  file(STRINGS ${table} lines REGEX "\"sounds/[A-Za-z0-9_]+\\.wav\"")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "sounds/[A-Za-z0-9_]+\\.wav" file "${line}")
    list(APPEND SOUND_OUTPUTS ${CORVEL_APP_DIR}/${file})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES SOUND_OUTPUTS)
add_custom_command(
  OUTPUT ${SOUND_OUTPUTS}
  COMMAND ${CORVEL_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/gen_sounds.py ${CORVEL_SOUNDS_DIR} ${SOUND_TABLES}
  DEPENDS ${SOUND_TABLES} ${CMAKE_SOURCE_DIR}/scripts/gen_sounds.py
  COMMENT "Synthesising the sound samples"
  VERBATIM)
add_custom_target(corvel_sounds ALL DEPENDS ${SOUND_OUTPUTS})
