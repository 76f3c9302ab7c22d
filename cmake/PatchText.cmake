# What the build-time patches of third-party sources share.

# replace_once(VARIABLE ORIGINAL REPLACEMENT): the original text must occur exactly once in the variable's text.
function(replace_once variable original replacement)
    string(FIND "${${variable}}" "${original}" first)
    string(FIND "${${variable}}" "${original}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "Cannot patch this version of the source at: ${original}")
    endif()
    string(REPLACE "${original}" "${replacement}" text "${${variable}}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# write_if_changed(PATH TEXT): by way of a second file, so that an unchanged result is not compiled again.
function(write_if_changed path text)
    file(WRITE ${path}.new "${text}")
    file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
endfunction()
