# Writes OUTPUT with the version string: RELEASE, then "-<commits>-g<id>" from git when
# SOURCE_DIR is a checkout and git is installed.
set(version "${RELEASE}")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} describe --tags --long
    OUTPUT_VARIABLE described RESULT_VARIABLE described_rc
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(described_rc EQUAL 0 AND described MATCHES "-([0-9]+)-g([0-9a-f]+)$")
    set(version "${RELEASE}-${CMAKE_MATCH_1}-g${CMAKE_MATCH_2}")
  else()
    # No release tag yet: count every commit.
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-list --count HEAD
      OUTPUT_VARIABLE commits RESULT_VARIABLE commits_rc
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short HEAD
      OUTPUT_VARIABLE commit RESULT_VARIABLE commit_rc
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(commits_rc EQUAL 0 AND commit_rc EQUAL 0 AND commits MATCHES "^[0-9]+$" AND commit MATCHES "^[0-9a-f]+$")
      set(version "${RELEASE}-${commits}-g${commit}")
    endif()
  endif()
endif()

set(content "#pragma once\n#define KV_APP_VERSION \"${version}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
