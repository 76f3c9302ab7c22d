# Clipper has no way to stop a run. This gives a copy of it, in the build folder, a virtual Checkpoint() that every
# loop which can take long calls, so that a subclass can end the run by throwing.

# insert_before(VARIABLE ANCHOR ADDITION): the anchor must occur exactly once in the variable's text.
function(insert_before variable anchor addition)
    string(FIND "${${variable}}" "${anchor}" first)
    string(FIND "${${variable}}" "${anchor}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "Cannot patch this version of Clipper at: ${anchor}")
    endif()
    string(REPLACE "${anchor}" "${addition} ${anchor}" text "${${variable}}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(patch_clipper from to)
    file(READ ${from}/clipper.hpp hpp)
    insert_before(hpp "virtual bool ExecuteInternal();" "virtual void Checkpoint() {}")
    insert_before(hpp "Clipper(int initOptions = 0);"
        "~Clipper() { ClearJoins(); ClearGhostJoins(); DisposeAllOutRecs(); }")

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
        insert_before(cpp "${anchor}" "Checkpoint();")
    endforeach()

    # By way of a second file, so that an unchanged result is not compiled again.
    foreach(extension hpp cpp)
        file(WRITE ${to}/patched.${extension} "${${extension}}")
        file(COPY_FILE ${to}/patched.${extension} ${to}/clipper.${extension} ONLY_IF_DIFFERENT)
    endforeach()
endfunction()
