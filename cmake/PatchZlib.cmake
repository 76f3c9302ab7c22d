# The alteration of zlib for long runs is the diff zlib.patch beside this file, whose head says what it alters and why.

find_program(PATCH_PROGRAM patch REQUIRED)

# patch_zlib(FROM TO): FROM holds zlib's sources as released; TO receives deflate.c and adler32.c with the diff applied.
function(patch_zlib from to)
    set(diff ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/zlib.patch)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${diff})
    set(files deflate.c adler32.c)
    set(scratch ${to}/patching)
    file(REMOVE_RECURSE ${scratch})
    list(TRANSFORM files PREPEND ${from}/ OUTPUT_VARIABLE released)
    file(COPY ${released} DESTINATION ${scratch} NO_SOURCE_PERMISSIONS)
    # Every line around a change must be as the diff has it, as a change of zlib could otherwise pass unseen.
    execute_process(COMMAND ${PATCH_PROGRAM} --batch --forward --fuzz=0 --no-backup-if-mismatch --quiet -p1 -i ${diff}
        WORKING_DIRECTORY ${scratch} RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(failed)
        # The scratch folder stays as patch left it, with the hunks that do not apply beside the files they are for.
        file(GLOB_RECURSE rejects ${scratch}/*.rej)
        set(kept "What patch made of the files is kept in ${scratch}")
        if(rejects)
            list(JOIN rejects "\n  " rejects)
            string(APPEND kept ", the hunks that do not apply in:\n  ${rejects}")
        endif()
        string(STRIP "${output}" output)
        message(FATAL_ERROR "Cannot patch this version of zlib:\n${output}\n${kept}")
    endif()
    # An unchanged result is not compiled again.
    foreach(file IN LISTS files)
        file(COPY_FILE ${scratch}/${file} ${to}/${file} ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE ${scratch})
endfunction()
