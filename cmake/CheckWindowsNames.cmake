# Fails when an object names something with a name that a macro of
# <windows.h> made: a project name such as ReplaceFile, which the header turns
# into ReplaceFileA or ReplaceFileW by UNICODE. Such a name means one function
# in a file that includes the header and another in a file that does not, and
# the link fails far from the cause, or only once someone adds the include.
#
#   cmake -DCOMPILER=<C++ compiler> -DNM=<nm> -DWORK=<folder> [-DSTAMP=<file>]
#         -P CheckWindowsNames.cmake OBJECT...
#
# The objects are to be compiled with <windows.h> included, so that each such
# name shows in them as the header spells it. STAMP is touched once they pass.
cmake_minimum_required(VERSION 3.25)

foreach(required COMPILER NM WORK)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "CheckWindowsNames.cmake needs -D${required}=...")
    endif()
endforeach()

# The objects: whatever follows the script on the command line.
set(objects)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(DEFINED first_object AND i GREATER_EQUAL first_object)
        list(APPEND objects "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "-P")
        math(EXPR first_object "${i} + 2")
    endif()
endforeach()
if(NOT objects)
    message(FATAL_ERROR "CheckWindowsNames.cmake was given no objects to look into")
endif()

# Every object-like macro of the header but the reserved ones (a leading
# underscore), which no program may name, on a line of its own after a marker:
# once as a string, which the preprocessor leaves alone, and once as the name,
# which it expands.
file(MAKE_DIRECTORY ${WORK})
set(header ${WORK}/windows-header.cpp)
file(WRITE ${header} "#include <windows.h>\n")
execute_process(COMMAND ${COMPILER} -E -dM -x c++ ${header}
    OUTPUT_VARIABLE definitions RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${COMPILER} could not read <windows.h>")
endif()
string(REGEX MATCHALL "#define [A-Za-z][A-Za-z0-9_]* " defined "${definitions}")
set(expansions "")
foreach(definition IN LISTS defined)
    string(REGEX REPLACE "#define ([A-Za-z0-9_]+) " "\\1" name "${definition}")
    string(APPEND expansions "varnholt_macro \"${name}\" ${name}\n")
endforeach()
set(names ${WORK}/windows-names.cpp)
file(WRITE ${names} "${expansions}")

# A rename gives a longer name that begins with the macro's own, the one
# UNICODE picks: both are looked for, whichever the objects were built with.
foreach(unicode -UUNICODE -DUNICODE)
    execute_process(COMMAND ${COMPILER} -E -P ${unicode} -x c++ -include windows.h ${names}
        OUTPUT_VARIABLE expanded RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
        message(FATAL_ERROR "${COMPILER} could not expand the macros of <windows.h>")
    endif()
    string(REGEX MATCHALL "varnholt_macro \"[A-Za-z0-9_]+\" [A-Za-z_][A-Za-z0-9_]*\n" pairs
        "${expanded}")
    foreach(pair IN LISTS pairs)
        string(REGEX MATCH "\"([A-Za-z0-9_]+)\" ([A-Za-z0-9_]+)" pair "${pair}")
        set(macro ${CMAKE_MATCH_1})
        set(made ${CMAKE_MATCH_2})
        string(FIND "${made}" "${macro}" at)
        if(at EQUAL 0 AND NOT made STREQUAL macro)
            set(renamed_${made} ${macro})
        endif()
    endforeach()
endforeach()

# The names the objects define and refer to. Windows' own functions are referred
# to through the import table, as __imp_ReplaceFileW, a word no macro made.
execute_process(COMMAND ${NM} --demangle --just-symbols ${objects}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} could not read the objects")
endif()
string(REPLACE ";" "\\;" symbols "${symbols}")
string(REPLACE "\n" ";" symbols "${symbols}")
list(REMOVE_DUPLICATES symbols)
set(found)
foreach(symbol IN LISTS symbols)
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" words "${symbol}")
    foreach(word IN LISTS words)
        if(DEFINED renamed_${word})
            list(APPEND found "  ${symbol}  (${renamed_${word}} is a macro for ${word})")
        endif()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n" found)
    message(FATAL_ERROR "Names that a macro of <windows.h> made:\n${found}\n"
        "Give each a name that no macro of <windows.h> has.")
endif()
if(DEFINED STAMP)
    file(TOUCH ${STAMP})
endif()
