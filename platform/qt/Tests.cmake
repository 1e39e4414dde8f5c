# The qt set's suites: its real dialogs (tests/ui, and at a scale factor of 2 in tests/hidpi)
# and the built game under a virtual X server (tests/smoke); and the suites that read the
# installed files and the Windows resources with Qt's image and XML readers, since Qt is found
# by this set alone.
if(NOT TARGET quellmar_backend_qt)
  return()
endif()
foreach(folder ui hidpi smoke windows install)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/${folder} ${PROJECT_BINARY_DIR}/tests/${folder})
endforeach()
