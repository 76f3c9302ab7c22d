# Clipper has no way to stop a run. This gives a copy of it, in the build folder, a virtual Checkpoint() that every
# loop which can take long calls, so that a subclass can end the run by throwing.

# replace_once(VARIABLE ORIGINAL REPLACEMENT): the original text must occur exactly once in the variable's text.
function(replace_once variable original replacement)
    string(FIND "${${variable}}" "${original}" first)
    string(FIND "${${variable}}" "${original}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "Cannot patch this version of Clipper at: ${original}")
    endif()
    string(REPLACE "${original}" "${replacement}" text "${${variable}}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# write_if_changed(PATH TEXT): by way of a second file, so that an unchanged result is not compiled again.
function(write_if_changed path text)
    file(WRITE ${path}.new "${text}")
    file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
endfunction()

function(patch_clipper from to)
    file(READ ${from}/clipper.hpp hpp)
    replace_once(hpp "virtual bool ExecuteInternal();" "virtual void Checkpoint() {} virtual bool ExecuteInternal();")
    replace_once(hpp "Clipper(int initOptions = 0);"
        "~Clipper() { ClearJoins(); ClearGhostJoins(); DisposeAllOutRecs(); } Clipper(int initOptions = 0);")

    file(READ ${from}/clipper.cpp cpp)
    foreach(anchor
            "if (!ProcessIntersections(topY))"
            "TEdge* lb = lm->LeftBound"
            "bool IsOpen = (horzEdge->WindDelta == 0)"
            "isModified = false"
            "size_t j = i + 1"
            "Join* join = m_Joins[i]"
            "OutPt* op2 = op->Next"
            "OutPt* op3 = op->Prev")
        replace_once(cpp "${anchor}" "Checkpoint(); ${anchor}")
    endforeach()

    write_if_changed(${to}/clipper.hpp "${hpp}")
    write_if_changed(${to}/clipper.cpp "${cpp}")
endfunction()
