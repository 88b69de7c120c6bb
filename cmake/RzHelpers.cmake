# Shared build rules: warnings as errors on our own code, sanitizer flags, and one way to
# declare a library, a GoogleTest executable and a benchmark.

set(RZ_WARNINGS -Wall -Wextra)
if(RZ_WERROR)
  list(APPEND RZ_WARNINGS -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Asio's coroutine support trips this GCC 12 warning inside its own headers.
  list(APPEND RZ_WARNINGS -Wno-mismatched-new-delete)
  # A file's private class may hold a type of the file's anonymous namespace; in a unity batch
  # the file is no longer the main file, and GCC then takes that for a header's class.
  if(RZ_UNITY)
    list(APPEND RZ_WARNINGS -Wno-subobject-linkage)
  endif()
endif()

# Debug information stays in .dwo files beside the objects, and what the executables keep of it
# (line tables, name indexes) is compressed: with some fifty test, benchmark and fuzz executables
# linking the same libraries, a build otherwise takes several gigabytes of disk for the same
# debug information many times over. Debuggers and the sanitizers' symbolizer read both.
if(RZ_COMPACT_DEBUG_INFO)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
  add_link_options($<$<CONFIG:Debug,RelWithDebInfo>:LINKER:--compress-debug-sections=zlib>)
endif()

if(RZ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(RZ_FUZZ)
  # Coverage feedback from the libraries under test too, not only from the fuzz entry points:
  # without it the fuzzer cannot see which parser paths an input reaches.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Standalone Asio, header only, from /usr/include.
find_package(Threads REQUIRED)
add_library(rz_asio INTERFACE)
target_compile_definitions(rz_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(rz_asio INTERFACE Threads::Threads)

# All .cpp files of the calling folder and its subfolders form one static library.
function(rz_add_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${RZ_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# How ctest runs a test labelled pulse, one that judges real-time audio through a sound
# server. Each starts a private PulseAudio of its own, so they share nothing and run beside
# each other and beside the rest. Each takes two of ctest's slots (the sound server and the
# test itself), so that a -j run leaves their real-time audio the processor time it needs,
# and they start first: they are the longest tests, and started last they would end the run
# alone.
set(RZ_PULSE_TEST_PROPERTIES PROCESSORS 2 COST 1000)
# The cost of a test that runs the program or a peer under Xvfb and takes tens of seconds
# (ctest knows no times in a fresh build): started before the rest, none of them is left
# to end the run alone.
set(RZ_LONG_TEST_COST 2000)

# A GoogleTest executable. Test cases are listed by ctest at test time.
#   rz_add_gtest(NAME SOURCES a.cpp b.cpp LIBS rz_media [LABELS x] [RESOURCE_LOCK pulse]
#                [ENVIRONMENT K=V ...] [TIMEOUT seconds] [MAIN gtest_main|none] [LONG])
# LONG: its tests take tens of seconds each (RZ_LONG_TEST_COST).
function(rz_add_gtest name)
  cmake_parse_arguments(ARG "LONG" "TIMEOUT;MAIN" "SOURCES;LIBS;LABELS;RESOURCE_LOCK;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${RZ_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  if(NOT ARG_MAIN)
    set(ARG_MAIN gtest_main)
  endif()
  set(main_lib GTest::gtest_main)
  if(ARG_MAIN STREQUAL "none")
    set(main_lib GTest::gtest)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main_lib} GTest::gmock)
  target_compile_definitions(${name} PRIVATE RZ_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                             RZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             RZ_BUILD_SHARE_DIR="${RZ_BUILD_SHARE_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if("pulse" IN_LIST ARG_LABELS)
    list(APPEND props ${RZ_PULSE_TEST_PROPERTIES})
  endif()
  if(ARG_LONG)
    list(APPEND props COST ${RZ_LONG_TEST_COST})
  endif()
  if(ARG_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# A Google Benchmark program; built with the project, run by hand (see README).
function(rz_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${RZ_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# A libFuzzer target, and a ctest entry that runs it for a bounded time over its seed corpus.
function(rz_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${RZ_WARNINGS} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
                   ${PROJECT_SOURCE_DIR}/scripts/run-fuzzer.sh $<TARGET_FILE:${name}> ${ARG_CORPUS} ${work} ${ARG_SECONDS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
endfunction()

# The model layers (store, sounds, calls, router, app) and the desktop platform layers are
# QtCore objects; the engine never sees Qt, so Qt is only looked for outside the engine build.
if(NOT RZ_ENGINE_ONLY)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core DBus Network)
endif()

# Like rz_add_library, for a folder of Qt code: its headers go through moc, and the listed
# Qt modules (default: Core) are linked. EXCLUDE names files or subfolders ("program/") of
# the folder that belong to another target.
#   rz_add_qt_library(rz_store LIBS rz_platform_desktop QT Core DBus)
function(rz_add_qt_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;QT;EXCLUDE" ${ARGN})
  if(NOT ARG_QT)
    set(ARG_QT Core)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(path IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${path}")
  endforeach()
  set(qt_libs)
  foreach(module IN LISTS ARG_QT)
    list(APPEND qt_libs Qt6::${module})
  endforeach()
  rz_add_library(${name} SOURCES ${sources} LIBS ${ARG_LIBS} ${qt_libs})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  # The description of its types that the QML modules and qmllint read (QML_FOREIGN).
  qt_extract_metatypes(${name})
endfunction()
