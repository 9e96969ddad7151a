# cmake/CheckWindowsNames.cmake on small objects, each compiled as the build
# compiles the project's own: with <windows.h> included.
#
#   cmake -DCOMPILER=<C++ compiler> -DNM=<nm> -DCHECK=<CheckWindowsNames.cmake>
#         -DWORK=<folder> -P CheckWindowsNamesTest.cmake
cmake_minimum_required(VERSION 3.25)
set(fixtures ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(compile source defines out)
    set(object ${WORK}/${source}${defines}.obj)
    if(EXISTS ${object})
        set(${out} ${object} PARENT_SCOPE)
        return()
    endif()
    execute_process(
        COMMAND ${COMPILER} -std=c++20 ${defines} -include windows.h -c ${fixtures}/${source}
                -o ${object}
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${source} does not compile")
    endif()
    set(${out} ${object} PARENT_SCOPE)
endfunction()

set(failures)
# `expected`: what the check must say, once, or PASS when it is to pass. The
# sources follow, each with its defines after a colon; COMPILER and NM may be
# given in place of those that built them.
function(check name expected)
    cmake_parse_arguments(PARSE_ARGV 2 given "" "COMPILER;NM" "")
    set(compiler ${COMPILER})
    set(nm ${NM})
    if(DEFINED given_COMPILER)
        set(compiler ${given_COMPILER})
    endif()
    if(DEFINED given_NM)
        set(nm ${given_NM})
    endif()
    set(objects)
    foreach(source IN LISTS given_UNPARSED_ARGUMENTS)
        string(REPLACE ":" ";" source "${source}")
        list(GET source 0 file)
        list(LENGTH source length)
        set(defines "")
        if(length GREATER 1)
            list(GET source 1 defines)
        endif()
        compile(${file} "${defines}" object)
        list(APPEND objects ${object})
    endforeach()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DCOMPILER=${compiler} -DNM=${nm} -DWORK=${WORK}/${name}
                -DSTAMP=${WORK}/${name}.checked -P ${CHECK} ${objects}
        RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(wrong "")
    if(expected STREQUAL "PASS")
        if(failed OR NOT EXISTS ${WORK}/${name}.checked)
            set(wrong "expected to pass, but:\n${output}")
        endif()
    elseif(NOT failed)
        set(wrong "expected to fail on ${expected}, but passed")
    elseif(EXISTS ${WORK}/${name}.checked)
        set(wrong "failed on ${expected}, but marked the objects as checked")
    else()
        string(FIND "${output}" "${expected}" first)
        string(FIND "${output}" "${expected}" last REVERSE)
        if(first LESS 0 OR NOT first EQUAL last)
            set(wrong "expected to say ${expected} once, but said:\n${output}")
        endif()
    endif()
    if(wrong)
        set(failures ${failures} "${name}: ${wrong}" PARENT_SCOPE)
    endif()
endfunction()

check(member_in_unicode "varnholt::Form::LoadMenuW()" RenamedMember.cpp:-DUNICODE)
check(member_without_unicode "varnholt::Form::LoadMenuA()" RenamedMember.cpp)
check(function_without_unicode "varnholt::ReplaceFileA(int)" RenamedFunction.cpp)
check(variable_in_unicode "varnholt::MessageBoxW" RenamedVariable.cpp:-DUNICODE)
check(use_only "varnholt::ReplaceFileA(int)" UsesRenamed.cpp)
check(near_names PASS NoRename.cpp NoRename.cpp:-DUNICODE)
# Every object is read, the first as the last.
check(renamed_first "varnholt::ReplaceFileA(int)" RenamedFunction.cpp NoRename.cpp)
check(renamed_last "varnholt::Form::LoadMenuW()" NoRename.cpp RenamedMember.cpp:-DUNICODE)
# Named once, where it is defined and where it is used.
check(defined_and_used "varnholt::ReplaceFileA(int)" RenamedFunction.cpp UsesRenamed.cpp)
# Tools that fail make the check fail, not pass for want of macros or names.
check(no_windows_header "could not read <windows.h>" COMPILER false NoRename.cpp)
check(no_symbols "could not read the objects" NM false NoRename.cpp)
check(no_objects "no objects")

if(failures)
    list(JOIN failures "\n" failures)
    message(FATAL_ERROR "${failures}")
endif()
