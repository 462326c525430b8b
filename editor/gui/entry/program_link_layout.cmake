# kv_lay_out_program_link(TARGET): links the program so that the loader does less before main.
#
# Most of a small conversion's time goes to starting the process, and the loader's share of it
# is binding the symbols of Qt and the libraries under it (nine thousand of them), each looked
# up along the program's list of libraries in turn, from the program's own first needed
# library on. The libraries that define most of those symbols (Qt Core, the C++ runtime and
# the C library) are named first, so that a lookup meets them after the program itself
# rather than after Qt Gui, Qt Xml and the program's other libraries: a twentieth fewer
# instructions at each start. Only the order changes: the same libraries load, libm still
# comes before the C library, and the definitions that two of them share are the same
# template instances or aliases of one function. Sanitizer builds keep the plain order,
# since their runtime must be the first library of all.
#
# The program's relative relocations are packed (DT_RELR) where the linker can, which leaves
# a few kilobytes to read at start instead of a quarter of a megabyte.
include(CheckLinkerFlag)

function(kv_lay_out_program_link target)
  check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" kv_linker_packs_relocs)
  if(kv_linker_packs_relocs)
    target_link_options(${target} PRIVATE "LINKER:-z,pack-relative-relocs")
  endif()
  if(NOT KV_SANITIZE STREQUAL "" OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  target_link_options(${target} PRIVATE
    "LINKER:--push-state,--no-as-needed"
    "$<TARGET_LINKER_FILE:Qt6::Core>"
    "-l:libstdc++.so.6" "-l:libm.so.6" "-l:libgcc_s.so.1" "-l:libc.so.6"
    "LINKER:--pop-state")
endfunction()
