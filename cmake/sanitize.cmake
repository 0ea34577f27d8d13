# Sanitized builds. KAVRO_SANITIZE builds everything with AddressSanitizer
# and UndefinedBehaviorSanitizer (the "asan" preset); KAVRO_FUZZ (clang only)
# adds the coverage that libFuzzer needs and builds the fuzz programs in
# fuzz/. Either way any finding ends the program.
option(KAVRO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KAVRO_FUZZ "Build the libFuzzer programs (needs clang)" OFF)

if(KAVRO_SANITIZE OR KAVRO_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # GCC's flow analysis sees the sanitizers' checks as uninitialised reads
  # (in libstdc++'s own headers too); the default build keeps this warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

if(KAVRO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KAVRO_FUZZ needs clang (e.g. -DCMAKE_CXX_COMPILER=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(KAVRO_SANITIZE)
  # The sanitizers' defaults, linked into every program: a finding in a
  # kavro process that a test starts (with an environment of its own) then
  # ends it with a status no run of the program has.
  add_library(kavro_sanitizer_defaults STATIC ${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp)
  add_link_options(LINKER:--undefined=__asan_default_options
                   LINKER:--undefined=__ubsan_default_options)
  link_libraries(kavro_sanitizer_defaults)
endif()
