# Fails when any C++ source of the project differs from what .clang-format asks for.
file(GLOB_RECURSE sources
    ${SOURCE_DIR}/catalogue/*.cpp ${SOURCE_DIR}/catalogue/*.h
    ${SOURCE_DIR}/menufile/*.cpp ${SOURCE_DIR}/menufile/*.h
    ${SOURCE_DIR}/system/*.cpp ${SOURCE_DIR}/system/*.h
    ${SOURCE_DIR}/workapart/*.cpp ${SOURCE_DIR}/workapart/*.h
    ${SOURCE_DIR}/filesave/*.cpp ${SOURCE_DIR}/filesave/*.h
    ${SOURCE_DIR}/gamesearch/*.cpp ${SOURCE_DIR}/gamesearch/*.h
    ${SOURCE_DIR}/window/*.cpp ${SOURCE_DIR}/window/*.h
    ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h
    ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
    ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/fuzz/*.cpp)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Sources are not formatted: run clang-format -i on the files named above.")
endif()
