# Makes the suite's TMPDIR before the first test (MODE=make) and, after the last, fails if
# anything was left in it (MODE=check), naming what, and removes it either way. Every test's
# TMPDIR is this folder, so a test that leaves scratch behind is caught here; other suites on
# the machine, which share /tmp, are not mistaken for ours.
cmake_minimum_required(VERSION 3.25)
function(remove_folder)
  # Tests make folders read-only; rm goes by descriptors, also below PATH_MAX.
  execute_process(COMMAND chmod -R u+rwx "${FOLDER}" ERROR_QUIET)
  execute_process(COMMAND rm -rf "${FOLDER}")
endfunction()

if(MODE STREQUAL "make")
  remove_folder()
  file(MAKE_DIRECTORY "${FOLDER}")
  # As /tmp is: tests that give up root make and reach their folders here too.
  execute_process(COMMAND chmod 1777 "${FOLDER}" COMMAND_ERROR_IS_FATAL ANY)
elseif(MODE STREQUAL "check")
  file(GLOB left LIST_DIRECTORIES true RELATIVE "${FOLDER}" "${FOLDER}/*" "${FOLDER}/.*")
  list(REMOVE_DUPLICATES left)
  remove_folder()
  if(left)
    list(JOIN left "\n  " names)
    message(FATAL_ERROR "the tests left in TMPDIR (${FOLDER}):\n  ${names}")
  endif()
  message(STATUS "nothing left in ${FOLDER}")
else()
  message(FATAL_ERROR "MODE must be make or check")
endif()
