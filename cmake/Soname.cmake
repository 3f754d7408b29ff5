# The file name (soname) a shared library is loaded by at run time, read from the library file the
# build found: for the libraries the framework opens when it first needs them instead of linking.
function(kestrin_soname out library)
    get_filename_component(file "${library}" REALPATH)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE result
                    ERROR_QUIET)
    if(NOT result EQUAL 0 OR NOT dump MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
        message(FATAL_ERROR "Cannot read the soname of ${library}")
    endif()
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
