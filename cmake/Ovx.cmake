# Helpers shared by every folder of the build.

# ovx_kernel_family(<name> [DEPS <families>...])
# A family of the math kernel: a static library of every .cpp in the folder.
# The kernel's shared library takes every family whole; tests link the
# families they exercise directly.
function(ovx_kernel_family name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(mk_${name}_objects OBJECT ${_srcs})
  target_include_directories(mk_${name}_objects PUBLIC ${OVX_MK_SRC_DIR} ${OVX_MK_INCLUDE_DIR}
    ${PROJECT_SOURCE_DIR}/common/include)
  target_compile_options(mk_${name}_objects PUBLIC -ffp-contract=off -fno-fast-math)
  add_library(mk_${name} STATIC $<TARGET_OBJECTS:mk_${name}_objects>)
  target_include_directories(mk_${name} PUBLIC ${OVX_MK_SRC_DIR} ${OVX_MK_INCLUDE_DIR}
    ${PROJECT_SOURCE_DIR}/common/include)
  target_compile_options(mk_${name} INTERFACE -ffp-contract=off -fno-fast-math)
  foreach(dep ${ARG_DEPS})
    target_link_libraries(mk_${name}_objects PUBLIC mk_${dep}_objects)
    target_link_libraries(mk_${name} PUBLIC mk_${dep})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY OVX_KERNEL_FAMILIES ${name})
endfunction()

# How many test files of a program are compiled as one translation unit; 0
# puts a whole folder in one, -1 compiles each file alone.
set(OVX_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled together (0: a whole folder, -1: each alone)")

# ovx_add_tests(LIBS <libs>... [ENV <k=v>] [DEPENDS <targets>...]
#               [INCLUDES <folders>...] [DEFINITIONS <definitions>...]
#               [RESOURCE_LOCK <name>] [AUTOMOC])
# Every *_test.cpp of the current folder joins one test program, named after
# the folder below tests/ ("/" as "_", then "_tests": core_loading_tests), so
# a file added to the folder joins it without a change here. Each test case
# stays a ctest test of its own, run alone in a process of its own and
# labelled with the folder (ctest -L de-base). The files are compiled in
# batches, each one translation unit (OVX_TEST_UNITY_BATCH), where the
# anonymous namespaces of the files would merge: each file therefore keeps
# its code in a namespace named after it (Object_test.cpp: object_test),
# where its helpers and using-directives stay its own, and its suite names
# unique in the folder. ENV is one variable for every test of the program
# (the discovered tests' properties are a flat list, where a second one
# would swallow what follows); DEPENDS names what the tests load at run
# time; RESOURCE_LOCK makes the folder's tests take turns, and gives them a
# high cost, so that a parallel run starts the chain of such tests first and
# fills its other slots with the free tests meanwhile, instead of ending
# with that chain alone (ctest orders by cost, and a fresh build has no
# timings of its own yet); with AUTOMOC the
# folder's headers join the program too, so that moc reads the classes they
# declare. The program's target name is left in OVX_TEST_PROGRAM.
function(ovx_add_tests)
  cmake_parse_arguments(ARG "AUTOMOC" "ENV;RESOURCE_LOCK" "LIBS;DEPENDS;INCLUDES;DEFINITIONS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" _prefix "${_rel}")
  set(_target ${_prefix}_tests)
  set(OVX_TEST_PROGRAM ${_target} PARENT_SCOPE)
  if(NOT _tests)
    return()
  endif()
  add_executable(${_target} ${_tests})
  target_link_libraries(${_target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main ovx_test_support)
  target_include_directories(${_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDES})
  target_compile_definitions(${_target} PRIVATE ${ARG_DEFINITIONS})
  if(OVX_SANITIZE)
    # The tests' own code, mostly assertion macros, gains little from the
    # optimiser and compiles in two thirds of the time with -Og.
    target_compile_options(${_target} PRIVATE -Og)
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${_target} ${ARG_DEPENDS})
  endif()
  if(OVX_TEST_UNITY_BATCH GREATER_EQUAL 0)
    # Nearly all of a test file's compile time goes into the headers it
    # includes (GoogleTest, Qt, the modules' interfaces): the files of a
    # program are compiled in batches, each batch one translation unit that
    # reads those headers once.
    set_target_properties(${_target} PROPERTIES UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${OVX_TEST_UNITY_BATCH})
  endif()
  if(ARG_AUTOMOC)
    file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    target_sources(${_target} PRIVATE ${_headers})
    set_target_properties(${_target} PROPERTIES AUTOMOC ON)
  endif()
  set(_properties LABELS ${_rel})
  if(ARG_ENV)
    list(APPEND _properties ENVIRONMENT "${ARG_ENV}")
  endif()
  if(ARG_RESOURCE_LOCK)
    list(APPEND _properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK} COST 1000)
  endif()
  gtest_discover_tests(${_target}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES ${_properties}
    DISCOVERY_TIMEOUT 60)
endfunction()

# ovx_add_benchmarks(LIBS <libs>...)
# Every *_bench.cpp of the current folder becomes a Google Benchmark program.
function(ovx_add_benchmarks)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
  foreach(b ${_benches})
    get_filename_component(_n ${b} NAME_WE)
    add_executable(${_n} ${b})
    target_link_libraries(${_n} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    target_include_directories(${_n} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support)
  endforeach()
endfunction()

# ovx_add_present_subdirectories(<folders>...)
# Adds each folder below the current one that has a CMakeLists.txt; folders
# appear as their code arrives.
macro(ovx_add_present_subdirectories)
  foreach(_folder ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_folder}/CMakeLists.txt)
      add_subdirectory(${_folder})
    endif()
  endforeach()
endmacro()

# The folders of tests and benchmarks that mirror the sources.
macro(ovx_add_mirrored_subdirectories)
  set(_mirrored core)
  foreach(_family ${OVX_KERNEL_FAMILY_DIRS})
    list(APPEND _mirrored mathkernel/${_family})
  endforeach()
  list(APPEND _mirrored ${OVX_MODULE_DIRS})
  ovx_add_present_subdirectories(${_mirrored})
endmacro()

# ovx_add_fuzz_target(<name> SOURCE <files>... LIBS <libs>... [INCLUDES <folders>...]
#                     [DEPENDS <targets>...] [SHARED_LIBRARIES])
# A fuzz target: sources defining LLVMFuzzerTestOneInput (and, if it needs
# one, LLVMFuzzerInitialize). Every build with tests makes <name>_regression,
# which runs the target once over each input of its seed corpus
# (corpus/<name>/ beside the source: seeds and the inputs of past findings),
# as the test <name>. With -DOVX_BUILD_FUZZERS=ON and clang, the libFuzzer
# program <name> is built too (scripts/fuzz runs it). DEPENDS names the
# libraries the target loads at run time (the kernel, modules) from the
# program's folder; SHARED_LIBRARIES marks a target that links shared
# libraries of the tree, which then share one sanitizer runtime with it.
function(ovx_add_fuzz_target name)
  cmake_parse_arguments(ARG "SHARED_LIBRARIES" "" "SOURCE;LIBS;INCLUDES;DEPENDS" ${ARGN})
  set(_corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  add_executable(${name}_regression ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/tests/support/FuzzMain.cpp)
  set(_programs ${name}_regression)
  add_test(NAME ${name} COMMAND ${name}_regression ${_corpus} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  if(OVX_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name} ${ARG_SOURCE})
    list(APPEND _programs ${name})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    if(ARG_SHARED_LIBRARIES)
      # The shared sanitizer runtime must be the program's first library:
      # -fsanitize=fuzzer at the link would put libFuzzer's archive, and the
      # C++ library it needs, before it. The archive comes after it instead.
      target_link_libraries(${name} PRIVATE
        "-Wl,--whole-archive,${OVX_FUZZER_LIBRARY},--no-whole-archive")
    else()
      # libFuzzer's own library would come before a shared sanitizer runtime:
      # the fuzz programs that link only static archives take it statically.
      target_link_options(${name} PRIVATE -fsanitize=fuzzer -static-libsan)
    endif()
  endif()
  foreach(_program ${_programs})
    target_link_libraries(${_program} PRIVATE ${ARG_LIBS} ovx_test_support)
    target_include_directories(${_program} PRIVATE ${ARG_INCLUDES})
    if(ARG_DEPENDS)
      add_dependencies(${_program} ${ARG_DEPENDS})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY OVX_FUZZ_TARGETS "${name} ${_corpus}")
endfunction()

# Lists the fuzz targets, one "name seed-corpus-folder" a line, for scripts/fuzz.
function(ovx_write_fuzz_target_list)
  get_property(_targets GLOBAL PROPERTY OVX_FUZZ_TARGETS)
  set(_text "")
  foreach(_t ${_targets})
    string(APPEND _text "${_t}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${_text}")
endfunction()
