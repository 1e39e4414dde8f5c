# The qt set's benchmarks: the start-up, a turn and the name entry in real windows
# (bench/startup), and the tones through PulseAudio where the set plays them (pulse/).
if(NOT TARGET quellmar_backend_qt)
  return()
endif()
add_subdirectory(${PROJECT_SOURCE_DIR}/bench/startup ${PROJECT_BINARY_DIR}/bench/startup)
if(TARGET quellmar_platform_pulse)
  target_sources(quellmar_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench/SoundBench.cpp)
  # The sound benchmarks load a sink of their own and record it (tests/support/SoundServer.h).
  pkg_check_modules(BENCH_PULSE REQUIRED IMPORTED_TARGET libpulse-simple libpulse)
  target_link_libraries(quellmar_bench PRIVATE quellmar_platform_pulse PkgConfig::BENCH_PULSE)
endif()
