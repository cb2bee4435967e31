# The layout check: clang-format --dry-run --Werror over every C++ file of
# src/, tests/, bench/ and fuzz/ with the repository's .clang-format. Without
# clang-format the check says so and is reported as skipped.
find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
if(NOT CLANG_FORMAT)
  message("clang-format not found: layout check skipped (scripts/install-deps installs it)")
  return()
endif()
file(GLOB_RECURSE files
  ${ROOT}/src/*.cpp ${ROOT}/src/*.h
  ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
  ${ROOT}/bench/*.cpp ${ROOT}/bench/*.h
  ${ROOT}/fuzz/*.cpp ${ROOT}/fuzz/*.h)
list(SORT files)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
                WORKING_DIRECTORY ${ROOT}
                RESULT_VARIABLE rc
                ERROR_VARIABLE problems)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${problems}\nFiles above differ from .clang-format; run clang-format -i on them.")
endif()
