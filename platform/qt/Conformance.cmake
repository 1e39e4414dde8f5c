# The qt set's run of the contract suite, on Qt's offscreen platform.
if(NOT TARGET quellmar_backend_qt)
  return()
endif()
quellmar_conformance_test(qt QtHarness.cpp quellmar_qt_toolkit GTest::gtest)
# The tone goes into nothing: not on the sound server whose sink the tone tests record.
gtest_discover_tests(conformance_qt_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 300 TEST_PREFIX "qt."
  PROPERTIES ${QUELLMAR_TEST_PROPERTIES} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PULSE_SERVER=unix:/nonexistent/quellmar-conformance")
