# One reader under fuzzing:
#   larderwick_fuzz_target(NAME SOURCE LIBRARY SEEDS [READER] [FIXTURES file...]).
#
# In the clang fuzz build (LARDERWICK_FUZZ) it gathers in FUZZ_BUILD/fuzz/:
#   NAME_fuzzer  the libFuzzer target, SOURCE linked with LIBRARY; READER,
#                when given, is the reader it calls (LARDERWICK_FUZZ_READER);
#   NAME.dict    the dictionary, NAME.dict beside the CMakeLists.txt;
#   NAME-seeds/  the small hand-made seeds, from corpus/NAME/ and the test
#                fixtures named after FIXTURES (in tests/fixtures/formats/);
#   NAME-shapes/ the large, deep and wide seeds the seed program SEEDS
#                writes when run as `SEEDS NAME DIRECTORY`.
# scripts/run-fuzz takes every target it finds there (make fuzz). In the
# everyday build it adds the test fuzz-briefly.NAME, a short seeded run of
# that target, skipped when the fuzz build has not made it.
include_guard(DIRECTORY)

set(LARDERWICK_SANITIZERS address,undefined)
set(LARDERWICK_FUZZ_BUILD ${CMAKE_SOURCE_DIR}/build-fuzz
    CACHE PATH "The clang fuzz build (make fuzz-build) whose targets the fuzz-briefly tests run")

# Builds a library of the program with the instrumentation its fuzz targets need.
function(larderwick_fuzz_instrument library)
  if(LARDERWICK_FUZZ)
    target_compile_options(${library} PRIVATE
      -fsanitize=fuzzer-no-link,${LARDERWICK_SANITIZERS} -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  endif()
endfunction()

# A seed program: plain C++, no instrumentation; it only writes files.
function(larderwick_fuzz_seed_program name source)
  if(LARDERWICK_FUZZ)
    add_executable(${name} ${source} ${CMAKE_SOURCE_DIR}/tests/fuzz/Seeds.h)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
  endif()
endfunction()

function(larderwick_fuzz_target name source library seeds)
  cmake_parse_arguments(PARSE_ARGV 4 FUZZ "" "" "FIXTURES")
  set(reader ${FUZZ_UNPARSED_ARGUMENTS})
  if(NOT LARDERWICK_FUZZ)
    add_test(NAME fuzz-briefly.${name}
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-fuzz --briefly ${LARDERWICK_FUZZ_BUILD} ${name}
              ${CMAKE_CURRENT_BINARY_DIR}/fuzz-briefly-${name})
    set_tests_properties(fuzz-briefly.${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
    return()
  endif()

  set(out ${CMAKE_BINARY_DIR}/fuzz)
  add_executable(${name}_fuzzer ${source})
  target_link_libraries(${name}_fuzzer PRIVATE ${library})
  if(reader)
    target_compile_definitions(${name}_fuzzer PRIVATE LARDERWICK_FUZZ_READER=${reader})
  endif()
  target_compile_options(${name}_fuzzer PRIVATE
    -fsanitize=fuzzer,${LARDERWICK_SANITIZERS} -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer,${LARDERWICK_SANITIZERS})
  set_target_properties(${name}_fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${out})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${name}.dict ${out}/${name}.dict COPYONLY)

  file(GLOB hand CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}/*)
  list(TRANSFORM FUZZ_FIXTURES PREPEND ${CMAKE_SOURCE_DIR}/tests/fixtures/formats/)
  list(APPEND hand ${FUZZ_FIXTURES})
  if(NOT hand)
    message(FATAL_ERROR "${name}_fuzzer has no hand-made seeds in corpus/${name}/ or FIXTURES")
  endif()
  # Copied afresh at each configure; an edited seed configures again.
  file(REMOVE_RECURSE ${out}/${name}-seeds)
  foreach(seed IN LISTS hand)
    get_filename_component(seed_name ${seed} NAME)
    configure_file(${seed} ${out}/${name}-seeds/${seed_name} COPYONLY)
  endforeach()
  add_custom_command(OUTPUT ${out}/${name}-shapes.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}/${name}-shapes
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/${name}-shapes
    COMMAND ${seeds} ${name} ${out}/${name}-shapes
    COMMAND ${CMAKE_COMMAND} -E touch ${out}/${name}-shapes.stamp
    DEPENDS ${seeds}
    COMMENT "Writing the large seeds of ${name}_fuzzer")
  add_custom_target(${name}_fuzz_shapes ALL DEPENDS ${out}/${name}-shapes.stamp)
endfunction()
