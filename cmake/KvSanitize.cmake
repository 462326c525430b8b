# Sanitizer builds, in a build folder of their own:
#   cmake -S . -B build-asan -G Ninja -DKV_SANITIZE=address   # AddressSanitizer + UndefinedBehaviorSanitizer
#   cmake -S . -B build-tsan -G Ninja -DKV_SANITIZE=thread    # ThreadSanitizer
# Every target of the suite, libraries and tests alike, is built and linked with the
# sanitizer; tests then run through ctest as usual, and kv_test hands the runtime its options
# (KV_SANITIZE_ENVIRONMENT) both when the tests are listed and when they run.
set(KV_SANITIZE "" CACHE STRING "Sanitizer build: empty, address (ASan+UBSan) or thread (TSan)")
set_property(CACHE KV_SANITIZE PROPERTY STRINGS "" address thread)

set(KV_SANITIZE_ENVIRONMENT "")
if(KV_SANITIZE STREQUAL "address")
  # g++ leaves float-cast-overflow out of "undefined" (clang's fuzz builds have it): an
  # out-of-range float to integer conversion is undefined all the same.
  set(kv_sanitize_flags -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
  set(kv_supp ${CMAKE_SOURCE_DIR}/tools/sanitizer)
  # The embedded interpreter and Qt's font and plugin caches keep memory until exit on
  # purpose; the suppressions name them so that a leak of our own still fails a test.
  set(KV_SANITIZE_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
    "LSAN_OPTIONS=suppressions=${kv_supp}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
elseif(KV_SANITIZE STREQUAL "thread")
  set(kv_sanitize_flags -fsanitize=thread -fno-omit-frame-pointer)
  # Races inside outside libraries that are not instrumented are named in the suppressions.
  set(KV_SANITIZE_ENVIRONMENT
    "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tools/sanitizer/tsan.supp")
elseif(NOT KV_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KV_SANITIZE must be empty, address or thread, not '${KV_SANITIZE}'")
endif()

if(kv_sanitize_flags)
  add_compile_options(${kv_sanitize_flags})
  add_link_options(${kv_sanitize_flags})
endif()

# kv_sanitize_test_environment(TARGET)
#   Hands a GoogleTest program the sanitizer's options: listing and running its tests both go
#   through the emulator, so both get them. Nothing in a normal build.
function(kv_sanitize_test_environment target)
  if(KV_SANITIZE_ENVIRONMENT)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${KV_SANITIZE_ENVIRONMENT}")
  endif()
endfunction()

# kv_sanitized_copy(TARGET address|thread)
#   Builds TARGET, a second copy of some code kept for one sanitizer, with that sanitizer in
#   the normal build. In a sanitizer build every target already carries the build's own, and
#   ThreadSanitizer cannot be mixed with AddressSanitizer, so the copy simply takes the
#   build's sanitizer like everything else.
function(kv_sanitized_copy target kind)
  if(KV_SANITIZE)
    return()
  endif()
  if(kind STREQUAL "address")
    set(flags -fsanitize=address -fno-omit-frame-pointer -fno-sanitize-recover=all)
  elseif(kind STREQUAL "thread")
    set(flags -fsanitize=thread -g -O1)
  else()
    message(FATAL_ERROR "kv_sanitized_copy: address or thread, not '${kind}'")
  endif()
  target_compile_options(${target} PRIVATE ${flags})
  target_link_options(${target} PRIVATE ${flags})
endfunction()

# kv_sources_of(OUT LIB...)
#   The sources of the libraries LIB, with their full paths, for a sanitized copy built from
#   them again.
function(kv_sources_of out)
  set(sources "")
  foreach(lib ${ARGN})
    get_target_property(lib_sources ${lib} SOURCES)
    get_target_property(lib_dir ${lib} SOURCE_DIR)
    foreach(source ${lib_sources})
      if(NOT IS_ABSOLUTE ${source})
        set(source ${lib_dir}/${source})
      endif()
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
