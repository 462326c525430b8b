# kv_make_own_qt_plugins(FOLDER QT_PLUGINS OFFSCREEN): FOLDER/platforms holds a link to the
# offscreen platform plugin and nothing else; every other kind of plugin in QT_PLUGINS is
# linked as a whole folder. Made anew each time, so a kind Qt gained or lost is followed.
function(kv_make_own_qt_plugins folder qt_plugins offscreen)
  file(REMOVE_RECURSE "${folder}")
  # Without the plugin the program keeps to Qt's own search.
  if(NOT EXISTS "${offscreen}")
    return()
  endif()
  file(MAKE_DIRECTORY "${folder}/platforms")
  get_filename_component(name "${offscreen}" NAME)
  file(CREATE_LINK "${offscreen}" "${folder}/platforms/${name}" SYMBOLIC)
  file(GLOB kinds LIST_DIRECTORIES true "${qt_plugins}/*")
  foreach(kind ${kinds})
    get_filename_component(kind_name "${kind}" NAME)
    if(IS_DIRECTORY "${kind}" AND NOT kind_name STREQUAL "platforms")
      file(CREATE_LINK "${kind}" "${folder}/${kind_name}" SYMBOLIC)
    endif()
  endforeach()
endfunction()
