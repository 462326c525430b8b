# kv_lay_out_program_link(TARGET): links the program so that the loader does less before main.
#
# Most of a small conversion's time goes to starting the process, and the loader's share of it
# is binding the symbols of Qt and the libraries under it (nine thousand of them: they are all
# bound at start), each looked up along the program's list of libraries in turn, from the
# program's own first needed library on. The libraries that end most of those lookups are
# named first, in that order, so that a lookup meets them after the program itself rather
# than after Qt Gui, Qt Xml and the program's other libraries and the dozens Qt Gui brings:
# Qt Core, the C++ runtime and the C library end more than half of them, and a few of the
# libraries below Qt (Unicode tables, the message bus and its Qt module, text shaping, fonts,
# PNG) most of the rest. Only the order changes: a library is named only where Qt Gui loads it
# anyway, libm still comes before the C library, and the definitions that two of them share
# are the same template instances or aliases of one function. Sanitizer builds keep the plain
# order, since their runtime must be the first library of all.
#
# The program's relative relocations are packed (DT_RELR) where the linker can, which leaves
# a few kilobytes to read at start instead of a quarter of a megabyte.
include(CheckLinkerFlag)

# The libraries first on the program's list, by name without "lib" and version, in order.
set(kv_first_libraries Qt6Core stdc++ m gcc_s c icuuc dbus-1 Qt6Gui Qt6DBus systemd harfbuzz
  X11 png16 freetype zstd)

# The file names (with versions) of the libraries Qt Gui loads, in `out`; empty where the
# system's loader cannot list them.
function(kv_qt_gui_libraries out)
  set(${out} "" PARENT_SCOPE)
  find_program(kv_ldd ldd)
  if(NOT kv_ldd)
    return()
  endif()
  # The library file of the first configuration Qt's package names, or of none.
  get_target_property(configurations Qt6::Gui IMPORTED_CONFIGURATIONS)
  set(gui "")
  foreach(configuration ${configurations})
    get_target_property(gui Qt6::Gui IMPORTED_LOCATION_${configuration})
    if(gui)
      break()
    endif()
  endforeach()
  if(NOT gui)
    get_target_property(gui Qt6::Gui IMPORTED_LOCATION)
  endif()
  if(NOT gui)
    return()
  endif()
  execute_process(COMMAND "${kv_ldd}" "${gui}" OUTPUT_VARIABLE listed RESULT_VARIABLE failed
    ERROR_QUIET)
  if(failed)
    return()
  endif()
  string(REGEX MATCHALL "lib[^ \t\n/]+\\.so[.0-9]* =>" names "${listed}")
  list(TRANSFORM names REPLACE " =>$" "")
  if(NOT names)
    return()
  endif()
  # Qt Gui itself, which its own list leaves out.
  get_filename_component(gui_name "${gui}" NAME)
  string(REGEX REPLACE "^(lib[^.]+\\.so\\.[0-9]+).*" "\\1" gui_name "${gui_name}")
  set(${out} ${gui_name} ${names} PARENT_SCOPE)
endfunction()

function(kv_lay_out_program_link target)
  check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" kv_linker_packs_relocs)
  if(kv_linker_packs_relocs)
    target_link_options(${target} PRIVATE "LINKER:-z,pack-relative-relocs")
  endif()
  if(NOT KV_SANITIZE STREQUAL "" OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  kv_qt_gui_libraries(loaded)
  set(first "")
  foreach(name ${kv_first_libraries})
    set(match "")
    foreach(file ${loaded})
      string(REGEX REPLACE "^lib(.*)\\.so.*$" "\\1" base "${file}")
      if(base STREQUAL name)
        set(match "${file}")
        break()
      endif()
    endforeach()
    if(match)
      list(APPEND first "-l:${match}")
    endif()
  endforeach()
  # Where Qt Gui's libraries cannot be listed: Qt Core and the runtimes, which every build has.
  if(NOT first)
    set(first "$<TARGET_LINKER_FILE:Qt6::Core>" "-l:libstdc++.so.6" "-l:libm.so.6"
      "-l:libgcc_s.so.1" "-l:libc.so.6")
  endif()
  target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" ${first}
    "LINKER:--pop-state")
endfunction()
